// A stand-in for the user-interface services: records every call in order and
// answers message boxes from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/UiServices.h"

namespace lorvik::test {

class ScriptedServices : public UiServices {
public:
    struct Box {
        std::string text;  // Windows-1250
        MsgKind kind;
        MsgButtons buttons;
        MsgIcon icon;
        MsgAnswer answer;
    };

    explicit ScriptedServices(bool hasDialog = false) : m_hasDialog(hasDialog) {}

    // Answers for the next boxes, in order; once used up, a box is answered
    // with its first button (OK or Yes).
    void QueueAnswer(MsgAnswer answer) { m_answers.push_back(answer); }
    // Presses of the cancel button returned by the next polls, in order.
    void QueueCancelPresses(int presses) { m_cancelPresses.push_back(presses); }
    void SetInteractive(bool interactive) { m_interactive = interactive; }

    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override {
        const MsgButtons buttons = ButtonsOf(kind);
        MsgAnswer answer = (buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel) ? MsgAnswer::Ok
                                                                                          : MsgAnswer::Yes;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        boxes.push_back({std::string(text), kind, buttons, icon, answer});
        calls.push_back("box");
        return answer;
    }
    bool HasDialog() const override { return m_hasDialog; }
    bool IsInteractive() const override { return m_interactive; }
    void SetResultText(std::string_view text) override {
        resultTexts.emplace_back(text);
        calls.push_back("text");
    }
    void TellDecision(std::string_view text) override {
        decisions.emplace_back(text);
        calls.push_back("decision");
    }
    void Repaint() override { calls.push_back("repaint"); }
    int PollCancelPresses() override {
        calls.push_back("poll");
        if (m_cancelPresses.empty()) return 0;
        const int presses = m_cancelPresses.front();
        m_cancelPresses.pop_front();
        return presses;
    }

    std::vector<Box> boxes;
    std::vector<std::string> resultTexts;
    std::vector<std::string> decisions;  // told where nobody could be asked, Windows-1250
    std::vector<std::string> calls;      // "box", "text", "decision", "repaint", "poll", "cursor+", "cursor-"

protected:
    void ShowWaitCursor(bool show) override { calls.push_back(show ? "cursor+" : "cursor-"); }

private:
    bool m_hasDialog;
    bool m_interactive = true;
    std::deque<MsgAnswer> m_answers;
    std::deque<int> m_cancelPresses;
};

}  // namespace lorvik::test
