// Checking and recognising the chosen DEM file and reading its Type A header
// facts and its point count into the record.
#pragma once

// The four producer signatures an accepted file carries (mapShown after Open).
enum ProducerCode : short { NoMap = 0, QarnTitle = 1, QarnDash = 2, Sdts2Dem = 3, Qarn24000 = 4 };

extern const char* const kLineBreakMessage;
extern const char* const kArcSecondMessage;
extern const char* const kUnknownProducerMessage;
extern const char* const kZeroExtentMessage;
extern const char* const kTooLargeMessage;

// Reads demPath. An accepted file leaves its producer code in mapShown and
// gives null; a file it cannot use gives the text that says why, with
// fileRejected 1 and mapShown 0. The stream is closed either way; showing
// the text is the caller's.
const char* readDemFile();
