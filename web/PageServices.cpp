#include "web/PageServices.h"

#include <sys/stat.h>

#include <utility>

#include "input/VolumeNames.h"

namespace lorvik::web {

namespace {

bool FileExists(const std::string& strPath) {
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CPageServices::CPageServices(std::string strFirstVolume, bool bCheckAsItStands)
    : m_joined{std::move(strFirstVolume)}, m_bCheckAsItStands(bCheckAsItStands) {}

MsgAnswer CPageServices::MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) {
    if (kind == MsgKind::Continuation) return AnswerContinuation(text);
    m_notices.push_back({EffectiveIcon(ButtonsOf(kind), icon), std::string(text)});
    // The page has no medium to wait for, and no dialog whose cancel presses
    // would ask to stop the check.
    return UnansweredAnswer(kind);
}

// The joining names the next volume after the last one joined; the question
// is answered by whether the user gave it.
MsgAnswer CPageServices::AnswerContinuation(std::string_view text) {
    const std::string strNext = NextVolumePath(m_joined.back());
    if (FileExists(strNext)) {
        m_joined.push_back(strNext);
        return MsgAnswer::Yes;
    }
    if (m_bCheckAsItStands) {
        m_notices.push_back({MsgIcon::Question, std::string(text)});
        return MsgAnswer::No;
    }
    m_strOpenQuestion = text;
    m_strMissingVolume = strNext;
    return MsgAnswer::Cancel;
}

}  // namespace lorvik::web
