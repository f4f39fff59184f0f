// Block insertion and deletion: whole blocks in front of the current block, and their removal.
#pragma once

#include "include/brelm31.h"

// The bytes a new block of type 0 to 7 starts with (head included); empty for other types.
struct InitialBlock {
    BYTE bytes[7];
    DWORD size;
};
InitialBlock InitialBlockContents(BYTE type);

// Inserts a block of type bBlockType in front of the current block, or creates the document
// "Untitled.VOC" holding it; 0 after "No memory available!" (nothing changed).
int Insert();
// Deletes the current block; sends New (16) to the main window when the last block goes.
// 0 when the deletion is refused: the terminator is not deleted while other blocks precede it.
int Delete();

// "Insert New Block..." after its dialog and before the menu changes and repaint: 1 when the
// block went in (the document is then loaded and changed).
int InsertBlockCommand();
// "Delete Block" after its question: 1 when a block went and the document remains (it is then
// marked changed); 0 without a document, when refused, or when the document was reset.
int DeleteBlockCommand();
