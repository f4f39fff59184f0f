// The reset of the whole program state, for tests.
#pragma once

// Puts the document, the file names, the flags, the selection and the effect parameters back to
// their start values (the image, if any, is freed). Not the start-up reset: that is New().
void ResetProgramState();
