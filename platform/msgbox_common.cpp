// What every message box variant shares: button sets, the record of shown boxes and queued answers.
#include "platform/msgbox.h"
#include "platform/msgbox_seam.h"

#include <algorithm>
#include <deque>

namespace {
// A box type's flags select its buttons, and from that list follow both the answer to a plain
// Enter and the answer of a box closed without a choice. The log, the queued answers and the beep
// count are shared by all boxes and have no lock.
std::vector<MessageBoxRecord> shownBoxes;
std::deque<int> queuedAnswers;
int beeps = 0;
}  // namespace

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefaultAnswer(UINT type)
{
    auto buttons = MessageBoxButtons(type);
    std::size_t index = (type & MB_DEFMASK) >> 8;
    // MB_YESNO with MB_DEFBUTTON2 gives index 1, so IDNO; with MB_DEFBUTTON3 index 2 is past the
    // end and the first button is used.
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBoxUnanswered(UINT type)
{
    auto buttons = MessageBoxButtons(type);
    // The order matters: MB_YESNOCANCEL has both buttons and must give Cancel.
    for (int id : {IDCANCEL, IDNO})
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end())
            return id;
    return buttons.front();  // OK, where it is the only button
}

const std::vector<MessageBoxRecord>& MessageBoxLog() { return shownBoxes; }
void ClearMessageBoxLog() { shownBoxes.clear(); }
void QueueMessageBoxAnswer(int id) { queuedAnswers.push_back(id); }
int MessageBeepCount() { return beeps; }

void RecordMessageBox(const char* text, const char* caption, UINT type)
{
    shownBoxes.push_back({text ? text : "", caption ? caption : "", type});
}

bool TakeQueuedAnswer(int* id)
{
    if (queuedAnswers.empty())
        return false;
    *id = queuedAnswers.front();
    queuedAnswers.pop_front();
    return true;
}

void CountBeep() { ++beeps; }
