#pragma once

#include "removal/filter/record_sink.h"
#include "removal/record_file/line_writer.h"

namespace removal {

// The kept lines as the result's bytes: each followed by carriage return and
// line feed, through a LineWriter. Never stops the filter; a failing write
// throws.
class WrittenLines final : public RecordSink {
public:
    explicit WrittenLines(LineWriter& writer) noexcept : writer_(writer) {}

    Flow keep(std::string_view line, std::uint64_t) override {
        writer_.writeLine(line);
        return Flow::Continue;
    }
    void beginLine(std::string_view start, std::uint64_t) override { writer_.write(start); }
    void continueLine(std::string_view piece) override { writer_.write(piece); }
    Flow endLine() override {
        writer_.endLine();
        return Flow::Continue;
    }

private:
    LineWriter& writer_;
};

}  // namespace removal
