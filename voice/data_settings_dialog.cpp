// The File Data dialog procedure: shows the document's figures and writes the chosen rate and
// packing format into the current data or silence block.
#include "voice/data_settings_dialog.h"

#include "include/brelm31.h"
#include "platform/controls.h"
#include "voice/image.h"

#include <cstdlib>

namespace {
constexpr int RATE_DIGITS = 5;

void Fill(HWND dialog)
{
    SendDlgItemMessage(dialog, ID_DATA_RATE, EM_LIMITTEXT, RATE_DIGITS, 0);
    SetDlgItemInt(dialog, ID_DATA_RATE, UINT(lSamplingRate), TRUE);
    SetDlgItemInt(dialog, ID_DATA_BLOCK, UINT(wCurrentBlock) + 1, FALSE);
    SetDlgItemInt(dialog, ID_DATA_BLOCKS, wBlockCount, FALSE);
    SetDlgItemInt(dialog, ID_DATA_LENGTH, UINT(lFileLength), TRUE);
    for (const char* label : szPackingLabel)
        SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
    SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_SETCURSEL, bPackingFormat, 0);
    // Setting the texts above is no change of the user's.
    bDataSettingsChanged = 0;
}

void Apply(HWND dialog)
{
    LRESULT b = SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_GETCURSEL, 0, 0);
    if (b != CB_ERR) {
        if (BYTE(b) != bPackingFormat)
            bDataSettingsChanged = 1;
        bPackingFormat = BYTE(b);
    }
    char text[7];
    GetDlgItemText(dialog, ID_DATA_RATE, text, sizeof text);
    LONG rate = std::atol(text);
    lSamplingRate = rate < LOWEST_RATE ? LOWEST_RATE : rate > HIGHEST_RATE ? HIGHEST_RATE : rate;

    BYTE* image = ImageBytes();
    if (!(bDataFileLoaded || bRecord) || !image || spDataBlockHeader + sizeof(DATAHEADER) > ImageBufferSize())
        return;
    auto* block = reinterpret_cast<DATAHEADER*>(image + spDataBlockHeader);
    if (block->BlkType == BLOCK_DATA) {
        block->sr = TimeConstantFromRate(lSamplingRate);
        block->DataAttr1 = bPackingFormat;
        bDataSaved = 0;
    } else if (block->BlkType == BLOCK_SILENCE) {
        // The time constant of a silence block follows its 16-bit period.
        block->DataAttr2 = TimeConstantFromRate(lSamplingRate);
    }
}
}  // namespace

BOOL DATASETTINGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        Fill(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (int(wParam)) {
    case ID_DATA_RATE:
        if (HIWORD(lParam) == EN_CHANGE) {
            EnableWindow(GetDlgItem(dialog, ID_DATA_OK), GetWindowTextLength(GetDlgItem(dialog, ID_DATA_RATE)) > 0);
            bDataSettingsChanged = 1;
            return TRUE;
        }
        // Escape and the frame's close button send id 2 as a click, which here is no edit
        // notification: they mean Cancel.
        if (HIWORD(lParam) == BN_CLICKED) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case ID_DATA_OK:
        Apply(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    case ID_DATA_CANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}
