// Runs the removal over every *.source file of a folder, as the command does
// (the source opened, the result created beside it, the filter run), and
// notes each outcome: one build's results and outcomes, to be compared byte
// for byte with another build's. With --make, writes the sources first.
//
//   filter-files FOLDER --make COUNT SEED
//   filter-files FOLDER TAG      (results NAME.TAG, outcomes in outcomes.TAG)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "support/random_source.h"
#include "support/temp_folder.h"

namespace {

int usage() {
    std::fputs("usage: filter-files FOLDER --make COUNT SEED | filter-files FOLDER TAG\n", stderr);
    return 2;
}

void makeSources(const std::filesystem::path& folder, unsigned count, unsigned seed) {
    for (unsigned k = 0; k < count; ++k) {
        std::mt19937 random(seed + k);
        char name[32];
        std::snprintf(name, sizeof name, "%04u.source", k);
        testing_support::writeFile(folder / name, testing_support::troublesomeSource(random));
    }
}

std::string filterOne(const std::filesystem::path& source, const std::filesystem::path& result) {
    try {
        removal::FilterRun run;
        run.openSource(source);
        run.createResult(result);
        removal::UnwatchedProgress unwatched;
        const removal::FilterOutcome outcome = run.filterRecords(unwatched);
        return "kept " + std::to_string(outcome.kept);
    } catch (const removal::RunFailure& failure) {
        return "failure " + std::to_string(static_cast<int>(failure.kind()));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) return usage();
    const std::filesystem::path folder = argv[1];
    const std::string tag = argv[2];
    if (tag == "--make") {
        if (argc != 5) return usage();
        makeSources(folder, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                    static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
        return 0;
    }
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".source") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    std::ofstream outcomes(folder / ("outcomes." + tag), std::ios::binary);
    for (const std::filesystem::path& source : sources) {
        std::filesystem::path result = source;
        result.replace_extension(tag);
        outcomes << source.filename().string() << ' ' << filterOne(source, result) << '\n';
    }
    return outcomes ? 0 : 1;
}
