// The user-interface services of the unattended check. With a terminal on
// standard input and standard error, questions are asked there in UTF-8;
// otherwise nobody can answer: notices go to standard error and the input
// assembly decides by itself.
#pragma once

#include <cstdio>

#include "engine/UiServices.h"

namespace lorvik {

class ConsoleServices : public NoDialogServices {
public:
    // in/err are the streams to use; interactive says whether a person
    // answers on them.
    ConsoleServices(std::FILE* in, std::FILE* err, bool interactive);

    // Services for this process: interactive when stdin and stderr are
    // terminals.
    static ConsoleServices ForThisProcess();

    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override;
    bool IsInteractive() const override { return m_interactive; }
    void TellDecision(std::string_view text) override;

private:
    std::FILE* m_in;
    std::FILE* m_err;
    bool m_interactive;
};

}  // namespace lorvik
