// Tavro's shared header: the file records, block types, packing values, the ids and the program-wide state.
#pragma once

#include "include/ids.h"
#include "platform/wintypes.h"

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "file records are read in place as little-endian");

#pragma pack(push, 1)
// The 26-byte header of a Creative Voice File.
struct VFHEADER {
    char FileDescr[19];
    BYTE HeaderLength;
    WORD DataOffset;
    WORD FileVersion;
    WORD FileID;
};

// A 7-byte view of the start of a block; bytes 4-6 are payload whose meaning depends on the type.
struct DATAHEADER {
    BYTE BlkType;
    WORD LoBlkLength;
    BYTE HiBlkLength;
    BYTE sr;
    BYTE DataAttr1;
    BYTE DataAttr2;
};

// The canonical 44-byte RIFF WAVE header, used by .WAV files and by clipboard data.
struct WAVEHEADER {
    char riff[4];
    DWORD wavechunksize;
    char wave[4];
    char fmt[4];
    DWORD fmtchunksize;
    WORD type;
    WORD chan;
    DWORD sr;
    DWORD bps;
    WORD blkalign;
    WORD resol;
    char data[4];
    DWORD datal;
};
#pragma pack(pop)

static_assert(sizeof(VFHEADER) == 26);
static_assert(sizeof(DATAHEADER) == 7);
static_assert(sizeof(WAVEHEADER) == 44);

// Block types.
inline constexpr BYTE BLOCK_END = 0;
inline constexpr BYTE BLOCK_DATA = 1;
inline constexpr BYTE BLOCK_CONTINUATION = 2;
inline constexpr BYTE BLOCK_SILENCE = 3;
inline constexpr BYTE BLOCK_MARKER = 4;
inline constexpr BYTE BLOCK_MESSAGE = 5;
inline constexpr BYTE BLOCK_REPEAT_START = 6;
inline constexpr BYTE BLOCK_REPEAT_END = 7;
inline constexpr BYTE BLOCK_UNKNOWN = 8;
inline constexpr int BLOCK_TYPES = 9;

// Packing byte values.
inline constexpr BYTE PACKING_8BIT = 0;
inline constexpr BYTE PACKING_4BIT = 1;
inline constexpr int PACKING_LABELS = 11;

inline constexpr BYTE SILENCE_LEVEL = 0x80;
inline constexpr DWORD MAX_BLOCK_LENGTH = 0xFFFFFF;  // 24-bit length field
inline constexpr DWORD STANDARD_DATA_OFFSET = 26;
inline constexpr WORD STANDARD_VERSION = 0x010A;

extern const char* const szPackingLabel[PACKING_LABELS];  // "8 bits unpacked", ...
extern const char* const szBlockCaption[BLOCK_TYPES];     // "End of file block", "Data Block", ...
extern const char* const szInsertBlockEntry[8];           // "End Data", "New Data", ...

// Message box captions: errors, and questions.
inline constexpr const char* ERROR_CAPTION = "Tavro Error";
inline constexpr const char* QUESTION_CAPTION = "Tavro";

// Document state (voice/). Positions are byte offsets into the image.
extern HGLOBAL hMemoryData;
extern DWORD spDataBlockHeader;  // head of the current block
extern DWORD bpDataBytes;        // first sample byte of the current block
extern DWORD lpEndData;          // scratch end position for tail moves
extern DWORD spDBHeader;         // the block playback is at
extern WORD wCurrentBlock;
extern WORD wBlockCount;
extern LONG lFileLength;
extern LONG lSamplingRate;
extern BYTE bPackingFormat;
extern BYTE bBlockType;
extern WORD wFilePos;
extern BOOL bDataFileLoaded;
extern BOOL bDataSaved;
extern BOOL bVocFile;
extern BOOL bWavFile;

// File names of the document (voice/). Linux paths are far longer than the 80 characters of the old
// buffers.
inline constexpr std::size_t FILE_NAME_MAX = 4096;
extern char szFileName[FILE_NAME_MAX];  // name of the current file, without directory
extern char szFilePath[FILE_NAME_MAX];  // its directory, ending in '/' (or empty)
extern char szLastFile[FILE_NAME_MAX];  // name under which the image was last loaded or saved
extern char szFileOld[FILE_NAME_MAX];   // name before the last file dialog
extern char szFileSpec[FILE_NAME_MAX];  // pattern for the file dialog

// The main window, set by shell/; routines send it commands and show their messages over it.
// It, the flags and the selection are defined with this header (include/program_state.cpp), since
// the routines below shell/ read them too.
extern HWND hWnd;

// Program state flags.
extern BOOL bCancel;
extern BOOL bPlay;
extern BOOL bClipPlay;
extern BOOL bAbout;
extern BOOL bRecord;
extern BOOL bPaused;
extern BOOL bEnd;
extern BOOL bRest;
extern BOOL bFirstRest;
extern BOOL bRepeating;
extern BOOL bClipFull;
extern BOOL bBlockOpen;
extern BOOL bSelecting;
extern BOOL bSelected;
extern BOOL bInsert;
extern BOOL bBlockDataChanged;
extern BOOL bDataSettingsChanged;
extern BOOL bOpen;
extern BOOL bExists;
extern BOOL bIncrease;

// Selection in the open block, as fractions of its samples: set by edit/, drawn by view/.
extern float fSelStart;
extern float fSelEnd;

// Puts hWnd, the flags and the selection back to their start values.
void ResetProgramFlags();
