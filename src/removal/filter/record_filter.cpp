#include "removal/filter/record_filter.h"

namespace removal {

Flow decideLines(LineReader& reader, RecordFilter& filter) {
    LineStart line;
    for (;;) {
        // The lines that end inside the block at hand, the common case.
        if (filter.decideBlock(reader.takeLinesInBlock()) == Flow::Stop) return Flow::Stop;

        // Here the block is used up and every line before is decided. The
        // next line crosses into the next block (or there is none); it is
        // decided alone, on its start.
        if (!reader.nextLine(line)) return reader.stopped() ? Flow::Stop : Flow::Continue;
        if (filter.decideCrossing(line, reader) == Flow::Stop) return Flow::Stop;
    }
}

}  // namespace removal
