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

MsgAnswer CPageServices::MessageBox(std::string_view text, MsgButtons buttons, MsgIcon icon) {
    // Only the continuation question offers Yes, No and Cancel.
    if (buttons == MsgButtons::YesNoCancel) return AnswerContinuation(text);
    m_notices.push_back({EffectiveIcon(buttons, icon), std::string(text)});
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    // Insert a medium: the page has no medium to wait for.
    case MsgButtons::OkCancel: return MsgAnswer::Cancel;
    // Stop the check? Asked only of a dialog's cancel presses.
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::YesNoCancel: break;
    }
    return MsgAnswer::Cancel;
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
