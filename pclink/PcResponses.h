#pragma once
// The answers of the PC protocol: the constant texts, and one reply format
// per answer type. A format gives the text without its line end; the PC
// thread adds the port's line end when it sends it.

#include <string>

#include "pclink/ToPcCommsModule.h"

namespace PcResponses {

extern const std::string positive;            // "*"
extern const std::string one;                 // "*1"
extern const std::string saved;               // "*SAVED"
extern const std::string unchanged;           // "*UNCHANGED"
extern const std::string zeroingInProgress;   // "*ZEROING IN PROGRESS"
extern const std::string zeroingNotStarted;   // "*ZEROING NOT STARTED"
extern const std::string zeroingAborted;      // "*ZEROING ABORTED"
extern const std::string zeroingCompleted;    // "*ZEROING COMPLETED"
extern const std::string zeroingFailed;       // "*ZEROING FAILED"
extern const std::string event;               // "*EVENT"
extern const std::string paramError;          // "?PARAM ERROR"
extern const std::string noDollar;            // "?NO DOLLAR"
extern const std::string noTerminator;        // "?NO TERMINATOR"
extern const std::string notRecognized;       // "?NOT RECOGNIZED"
extern const std::string checksumError;       // "?CHECKSUM ERROR"
extern const std::string countError;          // "?COUNT ERROR"
extern const std::string verifyError;         // "?VERIFY ERROR"
extern const std::string analogModuleError;   // "?ANALOG MODULE ERROR"
extern const std::string refusedZeroingInProgress;  // "?ZEROING IN PROGRESS"
extern const std::string refusedZeroingNotStarted;  // "?ZEROING NOT STARTED"
extern const std::string notRecognizedState;  // "?NOT RECOGNIZED STATE"

// "?UC '" + the parameters + "'": text after "$" that starts with no word.
std::string unknownCharacters(const std::string& parameters);

#define LPM_PC_REPLY_FORMAT(Class, Payload) std::string format(const ToPcCommsModule::Class& message);
LPM_TO_PC_COMMS_MESSAGES(LPM_PC_IGNORE_CONTROL, LPM_PC_REPLY_FORMAT)
#undef LPM_PC_REPLY_FORMAT

}  // namespace PcResponses
