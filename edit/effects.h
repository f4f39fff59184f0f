// The sound effects on the current block (reverse, echo, amplify, filter, fades), their parameters
// and the bodies of the Effects commands.
#pragma once

#include "include/brelm31.h"

// Effect parameters, set by the effect dialogs just before an effect runs. They start with the
// values the dialogs open with.
extern short iEchoLen;  // echo delay in milliseconds
extern short iNumEcho;  // number of echo passes
extern float fEchoVol;  // echo volume factor
extern float fVolume;   // amplification factor
extern short iLevel;    // filter level
void ResetEffectParameters();

// The progress texts; the window draws them (`blank` erases the text again). None by default.
enum class EffectText { Echo, Calculating, Filtering, FadingIn, FadingOut };
using EffectProgressHook = void (*)(EffectText text, int pass, bool blank);
void SetEffectProgressHook(EffectProgressHook hook);
// For tests: called as an effect starts its work on the samples, right after its progress text.
void SetEffectWorkHook(void (*hook)());

// The effects work on the block at the cursor and change nothing unless it is a sound block.
int Invert();
int Echo();  // 0 after "Not enough memory to perform operation!"
int Amplify();
int Filter();
int FadeIn(float start);
int FadeOut(float start);  // 0, changing nothing, when I(start) is not below N

// The Effects commands after Stop and their dialog and before the repaint: 1 when the effect ran
// and the document is marked changed; 0 when nothing changed (no document, not a sound block,
// Echo refused, Fade Out past the end).
int InvertCommand();
int EchoCommand();
int AmplifyCommand();
int FilterCommand();
int FadeInCommand();
int FadeOutCommand();
