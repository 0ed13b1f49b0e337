/*
 * Holds the fixed wording of the message boxes as one compile-time table and hands out a row by
 * its id. A row joins an id, a textual key, the Korean and English texts, a caption and a style
 * shared with other rows. Lookup is a plain array index, so it relies on the rows standing in the
 * numeric order of the ids; a check run by the compiler stops the build when they don't, or when
 * two rows share a key. Nothing here is built or changed at run time, and the choice between the
 * two languages is left to the caller.
 */
#include "engine/messages.h"

#include <array>

namespace {

// The style can't be told from the wording: TransferWriteFailed uses this one, while
// FontPrinterUnsupported has the same English sentence and is a warning. Choose it row by row.
constexpr MsgStyle kError{MsgIcon::Stop, MsgButtons::Ok};
// Only FileOpenFailed uses this. It has no icon, like kQuestion, but offers nothing to choose,
// just OK.
constexpr MsgStyle kPlain{MsgIcon::None, MsgButtons::Ok};
// The four rows for a port that can't be connected to share this style, so an edit here changes
// them and the other warnings together.
constexpr MsgStyle kWarning{MsgIcon::Exclamation, MsgButtons::Ok};
// Used by the four rows that report a finished download: firmware, Bluetooth, WiFi and font.
constexpr MsgStyle kInformation{MsgIcon::Information, MsgButtons::Ok};
// The one style with two buttons, so only rows that carry it can put a choice to the user. The
// twelve Confirm rows do; a new question given another style would offer OK alone.
constexpr MsgStyle kQuestion{MsgIcon::None, MsgButtons::YesNo};

// The fields are positional: id, key, Korean text, English text, caption, style. The texts sit
// side by side, Korean first, and neither the compiler nor the check below notices if they are
// swapped. Several rows share their wording, such as the four for a failed download
// (TransferWriteFailed, FirmwareNotDownloaded, WirelessNotDownloaded, FontNotDownloaded), which
// differ only in id, key and caption, so a text does not identify a row. The array's length is
// deduced from the rows, so adding one needs no count changed, but it must go at the place its id
// has in MsgId.
constexpr std::array kMessages{
    MessagePair{MsgId::NoFirmwareFile, "no-firmware-file", "펌웨어 파일 없음.",
                "There is no firmware file.", "File Error", kError},
    MessagePair{MsgId::FileOpenFailed, "file-open-failed", "File Open Failed.", "File Open Failed.",
                "", kPlain},
    MessagePair{MsgId::FirmwareTooLarge, "firmware-too-large", "펌웨어 파일 크기 에러.",
                "Firmware file is not correct.(MAX 512KBYTE)", "Font Size error", kError},
    MessagePair{MsgId::DeviceNotificationFailed, "device-notification-failed",
                "Can't register device notification: ", "Can't register device notification: ", "",
                kWarning},
    MessagePair{MsgId::PortUnableToConnect, "port-unable-to-connect",
                "[1]통신 포트 사용 할 수 없음.", "[1]Communication port is unable to connect.",
                "Port Error", kWarning},
    // This step's message was only ever written in English.
    MessagePair{MsgId::IdentifyNotWritten, "identify-not-written",
                "[2]Communication error. Unavailable to download.",
                "[2]Communication error. Unavailable to download.", "Port Error", kWarning},
    MessagePair{MsgId::FirstReplyRefused, "first-reply-refused",
                "[3]통신 에러. 다운로드 할 수 없음.",
                "[3]Communication error. Unavailable to download.", "Port Error", kWarning},
    MessagePair{MsgId::NoModelReply, "no-model-reply", "[4]통신 에러. 다운로드 할 수 없음.",
                "[4]Communication error. Unavailable to download.", "Port Error", kWarning},
    MessagePair{MsgId::ProbePortUnableToConnect, "probe-port-unable-to-connect",
                "[4]통신 포트 사용 할 수 없음.", "[4]Communication port is unable to connect.",
                "Port Error", kWarning},
    MessagePair{MsgId::ProbeNotWritten, "probe-not-written", "[5]통신 에러. 다운로드 할 수 없음.",
                "[5]Communication error. Unavailable to download.", "Wireless", kWarning},
    MessagePair{MsgId::ProceedInRecoveryMode, "proceed-in-recovery-mode",
                "복구 모드로 진행하십시오.", "Please proceed in recovery mode.", "FIRMWARE",
                kError},
    MessagePair{MsgId::FirmwareModelMismatch, "firmware-model-mismatch", "펌웨어 버전과 모델 다름.",
                "Firmware and Model do not match.", "FIRMWARE", kError},
    MessagePair{MsgId::WirelessRecoveryMode, "wireless-recovery-mode",
                "복구모드에서는 지원하지 않음.", "Not supported in recovery mode", "Wireless",
                kWarning},
    MessagePair{MsgId::BluetoothFileOnWifi, "bluetooth-file-on-wifi",
                "블루투스 펌웨어 다운로드 할 수 없음.[WiFi 모델임.]",
                "Unable to download Bluetooth firmware on WiFi.", "Wireless", kError},
    MessagePair{MsgId::WifiFileOnBluetooth, "wifi-file-on-bluetooth",
                "WiFi 펌웨어 다운로드 할 수 없음.[블루투스 모델임.]",
                "Unable to download WiFi firmware on Bluetooth.", "Wireless", kError},
    MessagePair{MsgId::BluetoothStateUnexpected, "bluetooth-state-unexpected",
                "[6]통신 에러. 다운로드 할 수 없음.",
                "[6]Communication error. Unavailable to download.", "Wireless", kWarning},
    MessagePair{MsgId::WirelessVersionTooOld, "wireless-version-too-old",
                "[1]현재 펌웨어 버전에서는 지원하지 않음.",
                "[1]It is not supported by the current firmware version.", "Wireless", kError},
    MessagePair{MsgId::WirelessNoVersion, "wireless-no-version",
                "[2]현재 펌웨어 버전에서는 지원하지 않음.",
                "[2]It is not supported by the current firmware version.", "Wireless", kError},
    MessagePair{MsgId::WifiModuleNotFound, "wifi-module-not-found",
                "[3]현재 펌웨어 버전에서는 지원하지 않음.",
                "[3]It is not supported by the current firmware version.", "Wireless", kError},
    MessagePair{MsgId::WirelessPrinterUnsupported, "wireless-printer-unsupported",
                "[4]현재 펌웨어 버전에서는 지원하지 않음.",
                "[4]It is not supported by the current firmware version.", "Wireless", kError},
    MessagePair{MsgId::FontRecoveryMode, "font-recovery-mode",
                "복구모드에서는 폰트 다운로드 할 수 없음.", "Not supported in recovery mode",
                "FONT", kWarning},
    MessagePair{MsgId::FontPrinterUnsupported, "font-printer-unsupported",
                "통신 에러. 다운로드 할 수 없음.", "Communication error. Unavailable to download.",
                "FONT", kWarning},
    MessagePair{MsgId::TransferPortUnableToConnect, "transfer-port-unable-to-connect",
                "통신 포트 사용 할 수 없음.", "Communication port is unable to connect.",
                "Port Error", kWarning},
    MessagePair{MsgId::TransferWriteFailed, "transfer-write-failed", "통신 에러. 다운로드 실패",
                "Communication error. Unavailable to download.", "DOWNLOAD", kError},
    MessagePair{MsgId::FirmwareNotSupported, "firmware-not-supported",
                "현재 펌웨어 버전에서는 지원하지 않음.",
                "It is not supported by the current firmware version.", "FIRMWARE", kError},
    MessagePair{MsgId::ConfirmFirmware, "confirm-firmware", "펌웨어 다운로드 할까요?\r\n",
                "Do you want to download firmware?", "FIRMWARE", kQuestion},
    MessagePair{MsgId::ConfirmRecoveryFirmware, "confirm-recovery-firmware",
                "[복구모드]펌웨어 다운로드 할까요?",
                "Do you want to download [Recovery Mode] firmware?", "FIRMWARE", kQuestion},
    // The Korean text ends with a blank, and this caption alone is not in capitals.
    MessagePair{MsgId::FirmwareCompleted, "firmware-completed",
                "펌웨어 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.[전원 OFF 하지 마세요] ",
                "Firmware download completed,\r\nAfter printer rebooting, it will be applied "
                "[Prohibited to power-off]",
                "Firmware", kInformation},
    MessagePair{MsgId::FirmwareNotDownloaded, "firmware-not-downloaded", "통신 에러. 다운로드 실패",
                "Communication error. Unavailable to download.", "FIRMWARE", kError},
    MessagePair{MsgId::PatternPortUnableToConnect, "pattern-port-unable-to-connect",
                "통신 포트 사용 할 수 없음.", "Communication port is unable to connect.",
                "Port Error", kWarning},
    // The wireless job's own messages. The English texts spell BlueTooth in the USB-only warning
    // and Bluetooth elsewhere; the Korean texts always spell BlueTooth. The module mismatch's
    // Korean text ends in a politer form than the firmware job's message of the same English.
    MessagePair{MsgId::WirelessNoFile, "wireless-no-file", "Wireless 펌웨어 파일 없음.",
                "There is no firmware file.", "Wireless", kError},
    MessagePair{MsgId::WirelessNotModuleFile, "wireless-not-module-file", "Wireless 펌웨어 아님.",
                "Wireless is not firmware", "Wireless", kError},
    MessagePair{MsgId::WirelessUsbOnly, "wireless-usb-only",
                "BlueTooth/WiFi 펌웨어다운로드는 USB에서만 지원함.",
                "BlueTooth/WiFi firmware downloading should be via USB only.", "Wireless",
                kWarning},
    MessagePair{MsgId::WirelessModuleMismatch, "wireless-module-mismatch",
                "현재 펌웨어 버전에서는 지원하지 않습니다.",
                "It is not supported by the current firmware version.", "Wireless", kError},
    MessagePair{MsgId::ConfirmBluetooth, "confirm-bluetooth",
                "BlueTooth 펌웨어 다운로드 하시겠습니까?", "Will you download Bluetooth firmware?",
                "Wireless", kQuestion},
    MessagePair{MsgId::ConfirmWifi, "confirm-wifi", "WiFi 펌웨어 다운로드 하시겠습니까?",
                "Will you download WiFi firmware?", "Wireless", kQuestion},
    MessagePair{MsgId::WirelessNotDownloaded, "wireless-not-downloaded", "통신 에러. 다운로드 실패",
                "Communication error. Unavailable to download.", "Wireless", kError},
    MessagePair{
        MsgId::BluetoothCompleted, "bluetooth-completed",
        "BlueTooth 펌웨어 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.[전원 OFF 하지 마세요]",
        "Bluetooth firmware downloaded.\r\nAfter printer rebooting, it will be applied. "
        "[Prohibited to power-off]",
        "Wireless", kInformation},
    MessagePair{MsgId::WifiCompleted, "wifi-completed",
                "WiFi 펌웨어 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.\r\n약 1분 30초 소요 "
                "됨.\r\n[전원 OFF 하지 마세요]",
                "WiFi firmware downloaded.\r\nAfter printer rebooting, it will be applied.\r\nIt "
                "takes about 1 minute 30 seconds.\r\n[Prohibited to power-off]",
                "Wireless", kInformation},
    // The Korean text ends with a blank.
    MessagePair{
        MsgId::FontNotSupported, "font-not-supported",
        "현재 펌웨어 버전에서는 지원 하지 않습니다.\r\n[BIG5/GB2312/KOREAN/KANJI 펌웨어에서 "
        "지원 함.] ",
        "Current version does not support.\r\n\r\nSupportable firmware "
        "BIG5/GB2312/KOREAN/KANJI\r\n",
        "FONT", kWarning},
    // Every Korean question ends with a blank.
    MessagePair{MsgId::ConfirmBig5Font, "confirm-big5-font", "BIG5 폰트 다운로드 하시겠습니까? ",
                "Do you want to download BIG5 font?", "FONT", kQuestion},
    MessagePair{MsgId::ConfirmGb2312Font, "confirm-gb2312-font",
                "GB2312 폰트 다운로드 하시겠습니까? ", "Do you want to download GB2312 font?",
                "FONT", kQuestion},
    MessagePair{MsgId::ConfirmKoreanFont, "confirm-korean-font",
                "한글 폰트 다운로드 하시겠습니까? ", "Do you want to download Korean font?", "FONT",
                kQuestion},
    MessagePair{MsgId::ConfirmKanjiFont, "confirm-kanji-font", "KANJI 폰트 다운로드 하시겠습니까? ",
                "Do you want to download KANJI font?", "FONT", kQuestion},
    MessagePair{MsgId::ConfirmKoreanUFont, "confirm-korean-u-font",
                "한글 폰트[U] 다운로드 하시겠습니까? ", "Do you want to download Korean font[U]?",
                "FONT", kQuestion},
    MessagePair{MsgId::ConfirmKorean24ColFont, "confirm-korean-24col-font",
                "한글[24자] 폰트 다운로드 하시겠습니까? ",
                "Do you want to download Korean font[24Col]?", "FONT", kQuestion},
    MessagePair{MsgId::ConfirmGbKoreanFont, "confirm-gb-korean-font",
                "중문+한글 폰트 다운로드 하시겠습니까? ",
                "Do you want to download GB23+Korean font?", "FONT", kQuestion},
    MessagePair{MsgId::ConfirmKorean3Font, "confirm-korean3-font",
                "한글3 폰트 다운로드 하시겠습니까? ", "Do you want to download Korean3 font?",
                "FONT", kQuestion},
    MessagePair{MsgId::FontCompleted, "font-completed",
                "폰트 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.[전원 OFF 하지 마세요]",
                "Font download completed,\r\nAfter printer rebooting, it will be applied "
                "[Prohibited to power-off]",
                "FONT", kInformation},
    MessagePair{MsgId::FontNotDownloaded, "font-not-downloaded", "통신 에러. 다운로드 실패",
                "Communication error. Unavailable to download.", "FONT", kError},
    // The key is a setting, not part of the tool; a font scrambled without the right key would
    // load garbage into the printer.
    MessagePair{MsgId::FontScrambleKeyMissing, "font-scramble-key-missing",
                "이 프린터의 폰트는 스크램블 키가 필요함. VANTORN_FONT_SCRAMBLE_KEY 또는 "
                "vantorn.conf의 font_scramble_key에 16진수 14자리로 설정하십시오.",
                "This printer takes its font scrambled, and no font scramble key is set. Set "
                "VANTORN_FONT_SCRAMBLE_KEY, or font_scramble_key in vantorn.conf, to its 14 "
                "hexadecimal digits.",
                "FONT", kError},
    MessagePair{MsgId::FontScrambleKeyUnusable, "font-scramble-key-unusable",
                "폰트 스크램블 키를 사용할 수 없음: ", "The font scramble key cannot be used: ",
                "FONT", kError},
};

// Proves at compile time what Message() takes for granted. It is constexpr so that the
// static_assert can run it, and it stands after kMessages because it reads the finished table.
// Reordering the rows or MsgId without the other makes it false.
constexpr bool RowsFollowIds() {
  // One pass does both checks: each row is compared with its own position, then with the rows
  // before it.
  for (size_t i = 0; i < kMessages.size(); ++i) {
    // The id's numeric value must equal the row's index, counted from 0. NoFirmwareFile is row 0
    // and FileOpenFailed row 1; if those two rows were swapped, row 0 would hold an id of value 1
    // and the check would fail at once. This also rules out a repeated id, since one value can't
    // equal two positions.
    if (static_cast<size_t>(kMessages[i].id) != i) return false;
    // Looking only at earlier rows meets each pair once and never compares a row with itself. Row
    // 0 has nothing to compare; row 2 is held against rows 0 and 1. The work grows with the square
    // of the row count, but it is spent in the compiler and costs nothing at run time.
    for (size_t j = 0; j < i; ++j) {
      // Keys need a check of their own because the id test says nothing about them: a row copied
      // to make a new one, with its id changed but its key left, would pass the line above and be
      // caught here.
      if (kMessages[j].key == kMessages[i].key) return false;
    }
  }
  // Reached only when no row is out of place and no key repeats. It vouches for order and keys,
  // not for the texts, captions or styles.
  return true;
}
// Turns a misplaced row into a build error. Without it, two swapped rows would still compile, and
// the user would be shown another message, perhaps with other buttons. When it fires, look for a
// row inserted or moved out of step with MsgId, or a key used twice.
static_assert(RowsFollowIds(), "rows must be in MsgId order, with unique keys");

}  // namespace

// Returns a reference into the constant table, so nothing is copied, the caller owns nothing, and
// the row stays valid for the whole run. The table is initialized at compile time, so a call made
// while other static objects are still being set up finds it complete. The caller gets both
// languages and picks one.
const MessagePair& Message(MsgId id) {
  // No search and no bounds check: the id's value is the index, so id must be one that has a row
  // in the table. An id newly added to MsgId needs its row before it is passed here.
  return kMessages[static_cast<size_t>(id)];
}
