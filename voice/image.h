// The voice data image: its buffer, the block cursor, the block walk, rate conversions and the standard header.
#pragma once

#include "include/brelm31.h"

// The image's bytes (valid until the image is resized or freed), or nullptr without one.
BYTE* ImageBytes();
// Bytes the image buffer holds (at least lFileLength).
DWORD ImageBufferSize();

// Grows the image buffer by `bytes` after its lFileLength bytes (the new bytes zero; nothing to do
// for 0). Refused when `allowed` is false (a limit of the caller's), when the image would pass the
// signed 32-bit length, or when the memory cannot be had: `refusal` is shown with caption
// "Tavro Error" and `icon`, the image is unchanged, and the result is 0.
int GrowImage(unsigned long long bytes, const char* refusal, UINT icon, bool allowed = true);

// Gives back what the buffer holds beyond lFileLength; a shrink that fails keeps the larger buffer.
void ShrinkImage();

// The 24-bit length of the block whose head is at `head`.
DWORD BlockLength(const BYTE* head);
void SetBlockLength(BYTE* head, DWORD length);

// Positions the block cursor on block n (stopping at a terminator or the end of the buffer).
void SetDataPointer(WORD n);
// Makes block n current as a click in the window does: the cursor on it, and a data block's rate and
// packing byte, or a silence block's rate, taken as the document's. A head cut short by the end of
// the image gives nothing.
void PositionOnBlock(WORD n);

// Offset of the block after the one at `p`; never beyond `limit`.
DWORD NextBlock(const BYTE* image, DWORD p, DWORD limit);

// Counts blocks from the first block up to and including the terminator, as the loader does.
// Every block before the terminator must end within `end` bytes; the terminator may be the byte
// at `end` itself when `size` (the readable bytes) allows. Returns false when the walk meets a
// type above 8, a data block shorter than 2, a block past `end`, or more than 65,535 blocks.
// The terminator's offset goes to *terminator when it is given.
bool CountBlocks(const BYTE* image, DWORD end, DWORD size, WORD* count, DWORD* terminator = nullptr);

LONG RateFromTimeConstant(BYTE tc);
BYTE TimeConstantFromRate(LONG rate);

// Writes "Creative Voice File", 0x1A, offset 26, version 0x010A and its check value.
void WriteStandardHeader(BYTE* image);
WORD VocCheckValue(WORD version);

// Puts the document state back to the program's start values, freeing the image.
void ResetDocumentState();
// Keeps the document state and its image aside and starts from the start values without an image;
// PutDocumentBack frees whatever image there is then and puts the document kept back. One at a time.
void SetDocumentAside();
void PutDocumentBack();
// Empties the file names and the file pattern.
void ResetFileNames();
// The values of the empty document that the document reset leaves after start-up and after every
// New: 11025 Hz, 8 bits unpacked, no bytes. The image itself is not touched.
void SetEmptyDocumentValues();
