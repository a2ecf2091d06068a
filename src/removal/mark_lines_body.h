// The marking of a block, written once and compiled once per scanning
// method: block_index.cpp includes it inside each method's namespace, after
// defining REMOVAL_METHOD_TARGET (the method's function target attribute),
// matches64() and storeCommas(). No include guard, on purpose.

// Lists the carriage returns of data[0, size) and, for the line that each
// one ends, the commas among its first 64 bytes. Lines after the first start
// after a carriage return and its line feed, as the reading rule says.
REMOVAL_METHOD_TARGET std::size_t markLines(const char* data, std::size_t size, std::size_t lineStart,
                                            LineMark* marks) noexcept {
    std::size_t count = 0;
    for (std::size_t chunk = 0; chunk < size; chunk += 64) {
        std::uint64_t returns = matches64(data + chunk, '\r');
        if (size - chunk < 64) returns &= (std::uint64_t{1} << (size - chunk)) - 1;
        for (; returns != 0; returns &= returns - 1) {
            const std::size_t end = chunk + static_cast<std::size_t>(__builtin_ctzll(returns));
            const std::size_t length = end - lineStart;
            std::uint64_t commas = matches64(data + lineStart, ',');
            if (length < 64) commas &= (std::uint64_t{1} << length) - 1;
            LineMark& mark = marks[count++];
            mark.start = static_cast<std::uint32_t>(lineStart);
            mark.end = static_cast<std::uint32_t>(end);
            const unsigned found = storeCommas(commas, mark.commaAt);
            mark.commaCount = found < 5 && length > 64 ? LineMark::commasUnknown : static_cast<std::uint8_t>(found);
            lineStart = end + 1;
            if (lineStart < size && data[lineStart] == '\n') ++lineStart;
        }
    }
    marks[count].end = static_cast<std::uint32_t>(size);
    marks[count].commaCount = LineMark::commasUnknown;
    return count;
}
