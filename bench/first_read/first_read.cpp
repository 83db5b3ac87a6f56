// The first reading of a data file in a process, which a benchmark loop cannot show
// (every later reading finds its memory already mapped): reads the file given, once, with
// the program's JSON file helper and prints the milliseconds and the minor page faults it
// took. Run it several times, alternating with another build, and compare the medians.
//
//   kavro_first_read <file.json>
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

#include "core/json_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavro_first_read <file.json>\n");
        return 2;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const JsonReadResult read = readJsonFile(argv[1]);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%s ms %.2f minor_faults %ld items %zu\n", read.status == JsonReadStatus::Ok ? "ok" : "failed", ms,
                after.ru_minflt - before.ru_minflt, read.document.size());
    return read.status == JsonReadStatus::Ok ? 0 : 1;
}
