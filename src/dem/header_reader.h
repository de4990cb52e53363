// Checking and recognising the chosen DEM file and reading its Type A header
// facts and its point count into the record.
#pragma once

// The four producer signatures an accepted file carries (mapShown after Open).
// AnyProducer: none of them, read with the command line's --read-any.
enum ProducerCode : short { NoMap = 0, QarnTitle = 1, QarnDash = 2, Sdts2Dem = 3, Qarn24000 = 4, AnyProducer = 5 };

extern const char* const kLineBreakMessage;
extern const char* const kArcSecondMessage;
extern const char* const kUnknownProducerMessage;
extern const char* const kZeroExtentMessage;
extern const char* const kTooLargeMessage;

// The signatures in words, as the checks look for them.
extern const char* const kProducerSignatures;

// Reads demPath. An accepted file leaves its producer code in mapShown and
// gives null; a file it cannot use gives the text that says why, with
// fileRejected 1 and mapShown 0. The stream is closed either way; showing
// the text is the caller's. With readAny set, a file of any producer and an
// arc-second grid are read too, and what no producer's check would have let
// through (a bad spacing, a count of no profiles) is refused as missing data.
//
// Counting the posts (totalPoints) walks every profile's header, and refuses
// a file whose profiles reach past 2 GB. `countPosts` false leaves that to
// the reader of the profiles (a tile among many, most of which an export
// may never walk): totalPoints stays 0.
const char* readDemFile(bool countPosts = true);
