// The generator is a maker of test data independent of the check it feeds:
// the tests hold the check to files this code makes, so it shares none of
// the check's logic. It keeps its own account tables (BankTables, written
// from the home bank's numbering, not taken from rules/), its own leap-year
// test (Calendar), its own byte sum (OutputBuffer) and its own write loop
// (Sinks.cpp: EINTR handled there, not through base/FileDescriptor, which
// the tests of the check put failing calls into). A fault in a table or a
// rule of the check then shows as a file that passes here and fails there,
// instead of both agreeing on the same mistake. From the core it takes only types (the date, the totals of its
// summary) and the names of the volumes (input/VolumeNames.h), a convention
// rather than a rule.
//
// One job a file, in tools/generator/:
//   DataGenerator.h    the interface lorvik-gen, the tests and the benchmark
//                      use; the other headers are the generator's own
//   DataGenerator.cpp  that interface's entries: the options checked, a file
//                      made into a string, a descriptor, a stream or nowhere
//   Random.h           the seeded random numbers
//   BankTables         the home bank's tables: turnover codes, agendas,
//                      groups, districts, weights, forbidden constant symbols
//   AccountNumbers     account numbers, prefixes and symbols made to pass
//   Cp852Texts         company names and words of the text lines
//   Calendar           leap years, days of a month, a valid today
//   Plan               everything decided before the first record
//   FileWriter         the file line by line: header, records, trailer, and
//                      the summary of what was written
//   OutputBuffer       fields put in place, the byte sum, blocks to the sink
//   Sinks              where the bytes go, with the write loop of descriptors
//   Volumes            cutting a file into volumes
#include "tools/generator/DataGenerator.h"

#include <cerrno>
#include <system_error>

#include "tools/generator/FileWriter.h"
#include "tools/generator/Plan.h"
#include "tools/generator/Random.h"
#include "tools/generator/Sinks.h"

namespace lorvik::gen {

void CheckOptions(const GenOptions& options) {
    Random rnd = RandomOfFile(options.seed);
    MakePlan(options, rnd);
}

GenSummary Generate(const GenOptions& options, ByteSink& sink) {
    FileWriter writer(options, sink);
    return writer.Run();
}

std::string GenerateDataFile(const GenOptions& options, GenSummary& summary) {
    std::string out;
    if (options.records > 0 && options.records < 50'000'000) {
        out.reserve(static_cast<std::size_t>(options.records) * 120 + 128);
    }
    StringSink sink(out);
    summary = Generate(options, sink);
    return out;
}

std::string GenerateDataFile(const GenOptions& options) {
    GenSummary summary;
    return GenerateDataFile(options, summary);
}

GenSummary WriteDataFile(const GenOptions& options, int fd) {
    FdSink sink(fd);
    return Generate(options, sink);
}

GenSummary WriteDataFile(const GenOptions& options, std::FILE* file) {
    StdioSink sink(file);
    GenSummary summary = Generate(options, sink);
    if (std::fflush(file) != 0) throw std::system_error(errno, std::generic_category(), "fflush");
    return summary;
}

GenSummary MeasureDataFile(const GenOptions& options) {
    NullSink sink;
    return Generate(options, sink);
}

}  // namespace lorvik::gen
