// The services of a check run in the page's worker: the road of lorvik
// INPUT OUTPUT, without a dialog (a single volume is read where it is, in
// chunks; the worker has no thread to spare, so the check runs on its own).
// The page's progress comes from the reads, its cancel ends the worker.
// Nobody can answer a box while the engine runs, so the boxes are kept as
// the page's notices, and the one
// question that matters, whether the data continues in a further volume, is
// answered from the files the user gave: Yes when the next volume is among
// them, otherwise Cancel (the page then asks the user and checks again) or,
// once the user chose it, No: the data is checked as it stands.
#pragma once

#include <string>
#include <vector>

#include "engine/UiServices.h"

namespace lorvik::web {

// A box the run showed, with its Windows-1250 text.
struct PageNotice {
    MsgIcon icon = MsgIcon::None;
    std::string text;
};

class PageServices : public NoDialogServices {
public:
    // firstVolume is the path of the first volume in the worker's file
    // system; checkAsItStands answers the continuation question with No
    // when the next volume is missing.
    PageServices(std::string firstVolume, bool checkAsItStands);

    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override;
    // The user answers, though not while the engine runs: see above.
    bool IsInteractive() const override { return true; }

    const std::vector<PageNotice>& Notices() const { return m_notices; }
    // The volumes joined, in order, as paths of the worker's file system.
    const std::vector<std::string>& JoinedVolumes() const { return m_joined; }
    // Set when the run stopped at the continuation question because the
    // next volume was not given: the question's text and the volume's path.
    const std::string& OpenQuestion() const { return m_openQuestion; }
    const std::string& MissingVolume() const { return m_missingVolume; }

private:
    MsgAnswer AnswerContinuation(std::string_view text);

    std::vector<std::string> m_joined;
    bool m_checkAsItStands;
    std::vector<PageNotice> m_notices;
    std::string m_openQuestion;
    std::string m_missingVolume;
};

}  // namespace lorvik::web
