#include "removal/filter/record_filter.h"

#include "removal/run_failure.h"

namespace removal {

void filterRecordLines(LineReader& reader, LineWriter& writer, RecordFilter& filter) {
    LineStart line;
    for (;;) {
        // The lines that end inside the block at hand, the common case.
        filter.filterBlock(reader.takeLinesInBlock());

        // Here the block is used up and every line before is decided and
        // written. The next line crosses into the next block (or there is
        // none); it is decided alone, on its start.
        if (!reader.nextLine(line)) break;
        if (filter.takeCrossing(line, reader)) {
            writeRest(line, reader, writer);
        } else if (!line.whole) {
            reader.skipRest();
        }
    }
}

// Ends a line whose start has been written: streams the rest of a line
// that was not whole, then the terminator.
void writeRest(const LineStart& line, LineReader& reader, LineWriter& writer) {
    if (!line.whole) reader.streamRest([&writer](std::string_view piece) {
        writer.write(piece);
        return true;
    });
    writer.endLine();
}


}  // namespace removal
