/*
 * Lists the messages that pass between the two threads as X-macro tables, which define nothing
 * until a user expands them with macros of its own. Each entry hands over a class name and a
 * payload type, so one table can yield class definitions in one place and a visitor's slots in
 * another, and these cannot drift apart. PcCommsModule, for instance, expands the second table to
 * declare one handle override per entry. Payload names are looked up where a table is expanded,
 * not here, so this header needs no includes. A new entry therefore obliges each expansion to
 * supply whatever it declares from it.
 */
#pragma once
// The two message families between the "PC" thread and the PC command
// manager, each as one table in slot order. The classes and the visitor
// slots are made from these tables.
//
// LPM_FROM_PC_COMMS_MESSAGES(X):
//   X(Class, Payload): a link event or a parsed PC command.
//
// LPM_TO_PC_COMMS_MESSAGES(CONTROL, REPLY):
//   CONTROL(Class, Payload): acted on by the PC thread itself.
//   REPLY(Class, Payload): turned into one answer text by its reply format
//     (pclink/PcResponses.h) and sent to the message's origin.

#define LPM_FROM_PC_COMMS_MESSAGES(X)                  \
    X(UsbAttach, FromPcCommsModule::NoPayload)         \
    X(UsbDetach, FromPcCommsModule::NoPayload)         \
    X(DeCommand, FromPcCommsModule::NoPayload)         \
    X(HrpwCommand, FromPcCommsModule::PortPinLevel)    \
    X(HrprCommand, FromPcCommsModule::PortPin)         \
    X(CvCommand, FromPcCommsModule::Value)             \
    X(AdCommand, FromPcCommsModule::Value)             \
    X(RcCommand, FromPcCommsModule::SignedValue)       \
    X(BsCommand, FromPcCommsModule::NoPayload)         \
    X(BvCommand, FromPcCommsModule::NoPayload)         \
    X(MzCommand, FromPcCommsModule::Value)             \
    X(QtCommand, FromPcCommsModule::NoPayload)         \
    X(CtCommand, FromPcCommsModule::TimeValue)         \
    X(QdCommand, FromPcCommsModule::NoPayload)         \
    X(CdCommand, FromPcCommsModule::DateValue)         \
    X(SkCommand, FromPcCommsModule::SignedValue)       \
    X(DiCommand, FromPcCommsModule::SignedValue)       \
    X(RkCommand, FromPcCommsModule::WordRange)         \
    X(WkCommand, FromPcCommsModule::Words)             \
    X(WsCommand, FromPcCommsModule::Value)             \
    X(KpCommand, FromPcCommsModule::NoPayload)         \
    X(HpCommand, FromPcCommsModule::NoPayload)         \
    X(SdCommand, FromPcCommsModule::Value)             \
    X(ReCommand, FromPcCommsModule::Value)             \
    X(HwCommand, FromPcCommsModule::Value)             \
    X(CsCommand, FromPcCommsModule::Value)             \
    X(ZqCommand, FromPcCommsModule::NoPayload)         \
    X(ZsCommand, FromPcCommsModule::NoPayload)         \
    X(ZaCommand, FromPcCommsModule::NoPayload)         \
    X(ZeCommand, FromPcCommsModule::NoPayload)         \
    X(FbCommand, FromPcCommsModule::NoPayload)         \
    X(FeCommand, FromPcCommsModule::NoPayload)         \
    X(FpCommand, FromPcCommsModule::Letter)            \
    X(FsCommand, FromPcCommsModule::Value)             \
    X(BqCommand, FromPcCommsModule::Value)             \
    X(MmCommand, FromPcCommsModule::Value)             \
    X(GeCommand, FromPcCommsModule::NoPayload)         \
    X(AeCommand, FromPcCommsModule::NoPayload)         \
    X(KfCommand, FromPcCommsModule::Value)             \
    X(AzCommand, FromPcCommsModule::Text)              \
    X(IiCommand, FromPcCommsModule::NoPayload)         \
    X(VbCommand, FromPcCommsModule::NoPayload)         \
    X(VfCommand, FromPcCommsModule::NoPayload)         \
    X(VeCommand, FromPcCommsModule::NoPayload)         \
    X(UnknownCommand, FromPcCommsModule::UnknownWord)

// The kind of an entry decides its path, not its payload: Stream carries Text as many replies do,
// yet is a CONTROL and gets no reply format. A user who treats both kinds alike passes the same
// macro twice, as PcCommsModule does for its handle slots; one who wants just the replies passes
// LPM_PC_IGNORE_CONTROL first. Commands such as ZqCommand or FsCommand have no reply class of
// their own name here; Response carries a text that is already complete. Every line but the last
// must end in a backslash, and a // comment inside would swallow the entries after it, because
// lines are joined before comments are removed.
#define LPM_TO_PC_COMMS_MESSAGES(CONTROL, REPLY)      \
    CONTROL(CsModeChanged, ToPcCommsModule::Flag)     \
    CONTROL(ReconnectUSB, ToPcCommsModule::NoPayload) \
    REPLY(DeResponse, ToPcCommsModule::Text)          \
    REPLY(HrpwResponse, ToPcCommsModule::Level)       \
    REPLY(HrprResponse, ToPcCommsModule::Level)       \
    REPLY(CvResponse, ToPcCommsModule::IntValue)      \
    REPLY(AdResponse, ToPcCommsModule::IntValue)      \
    REPLY(RcResponse, ToPcCommsModule::IntValue)      \
    REPLY(BsResponse, ToPcCommsModule::IntValue)      \
    REPLY(BvResponse, ToPcCommsModule::IntValue)      \
    REPLY(MzResponse, ToPcCommsModule::NoPayload)     \
    REPLY(QtResponse, ToPcCommsModule::TimeValue)     \
    REPLY(CtResponse, ToPcCommsModule::NoPayload)     \
    REPLY(QdResponse, ToPcCommsModule::DateValue)     \
    REPLY(CdResponse, ToPcCommsModule::NoPayload)     \
    REPLY(SkResponse, ToPcCommsModule::NoPayload)     \
    REPLY(DiResponse, ToPcCommsModule::Text)          \
    REPLY(RkResponse, ToPcCommsModule::Words)         \
    REPLY(WkResponse, ToPcCommsModule::NoPayload)     \
    REPLY(WsResponse, ToPcCommsModule::NoPayload)     \
    REPLY(KpResponse, ToPcCommsModule::Text)          \
    REPLY(HpResponse, ToPcCommsModule::NoPayload)     \
    REPLY(SdResponse, ToPcCommsModule::NoPayload)     \
    REPLY(ReResponse, ToPcCommsModule::NoPayload)     \
    REPLY(HwResponse, ToPcCommsModule::Level)         \
    REPLY(CsResponse, ToPcCommsModule::Text)          \
    REPLY(ZeResponse, ToPcCommsModule::NoPayload)     \
    REPLY(GeResponse, ToPcCommsModule::Text)          \
    REPLY(AeResponse, ToPcCommsModule::NoPayload)     \
    REPLY(KfResponse, ToPcCommsModule::NoPayload)     \
    REPLY(AzResponse, ToPcCommsModule::Text)          \
    REPLY(IiResponse, ToPcCommsModule::Identity)      \
    REPLY(VbResponse, ToPcCommsModule::Version)       \
    REPLY(VfResponse, ToPcCommsModule::CodeVersionBuild) \
    REPLY(VeResponse, ToPcCommsModule::CodeVersion)   \
    CONTROL(SetBaudRate, ToPcCommsModule::Baud)       \
    CONTROL(Stream, ToPcCommsModule::Text)            \
    REPLY(Response, ToPcCommsModule::Text)

// For a table expansion that leaves one kind of entry out.
#define LPM_PC_IGNORE_CONTROL(Class, Payload)
