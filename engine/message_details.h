// The texts of ours in the details beside the system's messages, each in both languages of the
// window: one row an id, an English and a Korean template whose "{name}" placeholders stand for
// what the job learnt (the device, the file, the counts, the tags). The numbers, names and the
// printer's bytes go into both languages as they are.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

enum class DetailId {
  PortFailed,
  PortDeviceFailed,
  PortFailedHint,
  FileNone,
  FileIsModule,
  FileMarked,
  FileNoTag,
  FileTag,
  PrinterNotAsked,
  PrinterToken,
  FileAndPrinter,
  WirelessNoModule,
  WirelessOtherModule,
  WirelessNotChosenAsModule,
  WirelessNameRefused,
  FirmwareNameRefused,
  FontNoFamily,
  WroteToLine,
  PrinterTook,
  SentUncounted,
  PrinterAcknowledged,
  SubjectPrinter,
  SubjectIt,
  HungUp,
  WriteTimedOut,
  StoppedAnswering,
  TookNothing,
  ResetUncounted,
  ResetAcknowledged,
  NoEndSeen,
  FileUnreadable,
  FileEmpty,
  FileNotTaggedNorMarked,
  FileNoKnownTag,
  FileModelNotSent,
  ScrambleKeyNotFound,
  FilesOr,
  ScrambleKeyUnknownLine,
  IdentifyNotWritten,
  NoAnswer,
  ClosedWithoutAnswer,
  FirstReplyNotReady,
  NoModelAnswer,
  ProbeNotWritten,
  NoMarkerAnswer,
  FileIsFolder,
  FileNotRegular,
  FileTooLong,
  FileChanged,
  HeldElsewhere,
  HeldElsewhereFix,
  NoSuchDevice,
  NoSuchDeviceFix,
  NotAPort,
  NotAPortFix,
  HeldByAnotherRunFix,
  PrinterUnreachedFix,
  RefusedPathFix,
  RefusedVariableFix,
  SerialDeviceFix,  // the last: the table's test counts the rows up to it
};

struct DetailTexts {
  DetailId id;
  std::string_view english;
  std::string_view korean;
};
std::span<const DetailTexts> AllDetailTexts();

// One placeholder's value: "{name}" in a template becomes value.
struct DetailValue {
  std::string_view name;
  std::string value;
};

// The template of id in Korean when korean is set, each placeholder replaced by its value; a value
// is put in as it is, never read for placeholders itself (a printer's token may hold braces).
std::string DetailText(DetailId id, bool korean, std::initializer_list<DetailValue> values = {});

// 524288 as "524,288", as both languages write a count of bytes.
std::string GroupedNumber(uint64_t number);
