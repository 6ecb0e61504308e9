/*
 * Puts messages on the error stream and, when a person can answer, reads the reply from the input
 * stream. The buttons of a message become a list of choices, each with a label and a key;
 * MessageBox prompts with them until a line matches one. Without a terminal, for plain notices and
 * at end of input, UnansweredAnswer decides instead.
 */
#include "cli/ConsoleServices.h"

#include <cctype>
#include <string>
#include <vector>

#include "base/SystemCalls.h"
#include "base/TextCodec.h"
#include "engine/ProgramTexts.h"

namespace lorvik {

namespace {

struct Choice {
    std::string label;  // as the terminal shows it
    char key;           // the letter that selects it
    MsgAnswer answer;
};

// Takes the key marked in the button's text. Where none is marked, the lower-cased first letter of
// the label serves, so a button can still be chosen by one letter.
Choice ChoiceOf(MsgAnswer answer) {
    const std::string_view text = AnswerText(answer);
    const char marked = AccessKeyOf(text);
    const std::string label = WithoutAccessKey(text);
    const char key = marked != '\0' ? marked : static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
    return {label, key, answer};
}

std::vector<Choice> ChoicesOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return {ChoiceOf(MsgAnswer::Ok)};
    case MsgButtons::OkCancel: return {ChoiceOf(MsgAnswer::Ok), ChoiceOf(MsgAnswer::Cancel)};
    case MsgButtons::YesNo: return {ChoiceOf(MsgAnswer::Yes), ChoiceOf(MsgAnswer::No)};
    case MsgButtons::YesNoCancel:
        return {ChoiceOf(MsgAnswer::Yes), ChoiceOf(MsgAnswer::No), ChoiceOf(MsgAnswer::Cancel)};
    }
    return {};
}

}  // namespace

ConsoleServices::ConsoleServices(std::FILE* in, std::FILE* err, bool interactive)
    : m_in(in), m_err(err), m_interactive(interactive) {}

ConsoleServices ConsoleServices::ForThisProcess() {
    // Both ends are needed: the question is written to standard error and the answer comes from
    // standard input, so redirecting either one turns asking off.
    return ConsoleServices(stdin, stderr, IsTerminal(0) && IsTerminal(2));
}

void ConsoleServices::TellDecision(std::string_view text) {
    PutText(m_err, "lorvik: " + Cp1250ToUtf8Lines(text) + "\n");
}

MsgAnswer ConsoleServices::MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) {
    const MsgButtons buttons = ButtonsOf(kind);
    const std::string_view title = NoticeTitle(EffectiveIcon(buttons, icon));
    PutText(m_err, "lorvik: " + Cp1250ToUtf8(title) + ": " + Cp1250ToUtf8Lines(text) + "\n");
    // The text is already out at this point, so an unattended run still shows it before the
    // default answer is taken.
    if (!m_interactive || kind == MsgKind::Notice) return UnansweredAnswer(kind);

    const std::vector<Choice> choices = ChoicesOf(buttons);
    // An empty or unknown answer matches no choice and brings the prompt again.
    for (;;) {
        std::string prompt;
        for (const Choice& choice : choices) {
            if (!prompt.empty()) prompt += " / ";
            prompt += Cp1250ToUtf8(choice.label);
            prompt += " [";
            prompt += choice.key;
            prompt += "]";
        }
        PutText(m_err, prompt + "? ");
        std::fflush(m_err);

        char line[256];
        // At most 255 bytes are taken at a time; the rest of a longer line is read as the next
        // answer.
        if (!std::fgets(line, sizeof line, m_in)) {
            std::fputc('\n', m_err);
            return UnansweredAnswer(kind);  // end of input: nobody answers any more
        }
        std::string answer(line);
        while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
        while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.front()))) answer.erase(0, 1);
        for (const Choice& choice : choices) {
            // The label is compared in UTF-8, the form in which the prompt showed it. The answer
            // must equal the key or the whole label; the beginning of a label is not enough.
            const std::string fullLabel = Cp1250ToUtf8(choice.label);
            std::string lower;
            for (char c : answer) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string lowerLabel;
            for (char c : fullLabel) lowerLabel += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == std::string(1, choice.key) || lower == lowerLabel) return choice.answer;
        }
    }
}

}  // namespace lorvik
