#include "web/PageServices.h"

#include <sys/stat.h>

#include <utility>

#include "input/VolumeNames.h"

namespace lorvik::web {

namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

PageServices::PageServices(std::string firstVolume, bool checkAsItStands)
    : m_joined{std::move(firstVolume)}, m_checkAsItStands(checkAsItStands) {}

MsgAnswer PageServices::MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) {
    if (kind == MsgKind::Continuation) return AnswerContinuation(text);
    m_notices.push_back({EffectiveIcon(ButtonsOf(kind), icon), std::string(text)});
    // The page has no medium to wait for, and no dialog whose cancel presses
    // would ask to stop the check.
    return UnansweredAnswer(kind);
}

// The joining names the next volume after the last one joined; the question
// is answered by whether the user gave it.
MsgAnswer PageServices::AnswerContinuation(std::string_view text) {
    const std::string next = NextVolumePath(m_joined.back());
    if (FileExists(next)) {
        m_joined.push_back(next);
        return MsgAnswer::Yes;
    }
    if (m_checkAsItStands) {
        m_notices.push_back({MsgIcon::Question, std::string(text)});
        return MsgAnswer::No;
    }
    m_openQuestion = text;
    m_missingVolume = next;
    return MsgAnswer::Cancel;
}

}  // namespace lorvik::web
