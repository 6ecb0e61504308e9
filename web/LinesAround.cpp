#include "web/LinesAround.h"

#include <fcntl.h>

#include <memory>

#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "engine/LineReader.h"
#include "input/FileSource.h"

namespace lorvik::web {

namespace {

// The volumes one after the other, each read through its own window.
class CVolumesSource : public CDataSource {
public:
    explicit CVolumesSource(const std::vector<std::string>& volumes) {
        for (const std::string& strPath : volumes) {
            FileDescriptor file = FileDescriptor::Open(strPath, O_RDONLY | O_CLOEXEC);
            const std::int64_t nSize = file.Size();
            m_parts.push_back(std::make_unique<CFileSource>(std::move(file), nSize));
        }
    }

    std::string_view NextChunk() override {
        for (; m_nPart < m_parts.size(); ++m_nPart) {
            const std::string_view chunk = m_parts[m_nPart]->NextChunk();
            if (!chunk.empty()) return chunk;
        }
        return {};
    }

private:
    std::vector<std::unique_ptr<CFileSource>> m_parts;
    std::size_t m_nPart = 0;
};

}  // namespace

std::vector<NumberedLine> LinesOfVolumes(const std::vector<std::string>& volumes, std::int64_t nFrom, std::int64_t nTo,
                                         std::size_t nLimit) {
    LineReader reader;
    reader.Attach(std::make_unique<CVolumesSource>(volumes));
    std::vector<NumberedLine> lines;
    for (;;) {
        reader.ReadLinePlain(nLimit);
        const std::string_view line = reader.Line();
        if (line.empty() || reader.LineNumber() > nTo) break;
        if (reader.LineNumber() >= nFrom) lines.push_back({reader.LineNumber(), std::string(line)});
    }
    return lines;
}

}  // namespace lorvik::web
