/*
 * Keeps the operator's messages in a compile-time table and finds one by using its id as the row
 * index, without a search.
 */
#include "ui/messages.h"

#include <array>

namespace {

constexpr MsgStyle kError{MsgIcon::Stop, MsgButtons::Ok};
constexpr MsgStyle kPlain{MsgIcon::None, MsgButtons::Ok};

constexpr std::array kMessages{
    MessagePair{MsgId::NoFirmwareFile, "no-firmware-file", "펌웨어 파일 없음.",
                "There is no firmware file.", "File Error", kError},
    MessagePair{MsgId::FileOpenFailed, "file-open-failed", "File Open Failed.", "File Open Failed.",
                "", kPlain},
    MessagePair{MsgId::FirmwareTooLarge, "firmware-too-large", "펌웨어 파일 크기 에러.",
                "Firmware file is not correct.(MAX 512KBYTE)", "Font Size error", kError},
};

// Compares each key with those of the rows before it, so each pair is checked once.
constexpr bool RowsFollowIds() {
  for (size_t i = 0; i < kMessages.size(); ++i) {
    if (static_cast<size_t>(kMessages[i].id) != i) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kMessages[j].key == kMessages[i].key) return false;
    }
  }
  return true;
}
static_assert(RowsFollowIds(), "rows must be in MsgId order, with unique keys");

}  // namespace

// The index is not range-checked: id must have a row in kMessages.
const MessagePair& Message(MsgId id) {
  return kMessages[static_cast<size_t>(id)];
}
