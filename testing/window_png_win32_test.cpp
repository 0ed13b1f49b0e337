// SaveWindowPng over a window whose pixels are known: a client area of one colour, a child of
// another, and the frame the system draws around them.
#include "testing/window_png_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/png_reader.h"
#include "testing/temp_dir.h"

namespace {

constexpr COLORREF kClientColour = RGB(0x20, 0x90, 0x50);
constexpr COLORREF kChildColour = RGB(0xD0, 0x30, 0x70);

// A window class painting its background in colour.
const wchar_t* PlainClass(const wchar_t* name, COLORREF colour) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(colour);
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
  return name;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A colour as "#RRGGBB", and a pixel of the picture the same way.
std::string Hex(COLORREF colour) {
  char text[8];
  (void)std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                      GetBValue(colour));
  return text;
}
std::string ColourAt(const testing_support::Picture& picture, POINT at) {
  const auto x = static_cast<uint32_t>(at.x);
  const auto y = static_cast<uint32_t>(at.y);
  return Hex(RGB(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)));
}

TEST(WindowPng, HoldsTheFrameTheClientAreaAndTheChildren) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND window = CreateWindowExW(0, PlainClass(L"WindowPngTest", kClientColour), L"",
                                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 30, 30, 240, 160,
                                      nullptr, nullptr, instance, nullptr);
  ASSERT_NE(window, nullptr);
  const HWND child =
      CreateWindowExW(0, PlainClass(L"WindowPngTestChild", kChildColour), L"",
                      WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, window, nullptr, instance, nullptr);
  ASSERT_NE(child, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);

  const testing_support::TempDir dir;
  const std::string path = dir / "window.png";
  ASSERT_TRUE(SaveWindowPng(window, path));
  const testing_support::Picture picture = testing_support::ReadRgbPng(FileBytes(path));
  ASSERT_EQ(picture.error, "");

  RECT frame{};
  GetWindowRect(window, &frame);
  ASSERT_EQ(picture.width, static_cast<uint32_t>(frame.right - frame.left));
  ASSERT_EQ(picture.height, static_cast<uint32_t>(frame.bottom - frame.top));
  // The client area's place in the picture: below the caption, inside the border.
  POINT client{0, 0};
  ClientToScreen(window, &client);
  const POINT origin{client.x - frame.left, client.y - frame.top};
  ASSERT_GT(origin.y, 0);
  EXPECT_EQ(ColourAt(picture, {origin.x + 150, origin.y + 80}), Hex(kClientColour));
  EXPECT_EQ(ColourAt(picture, {origin.x + 30, origin.y + 25}), Hex(kChildColour));
  // The caption is drawn in its own colour, not left as the client's or unpainted black.
  const POINT caption{(frame.right - frame.left) / 2, origin.y / 2};
  EXPECT_NE(ColourAt(picture, caption), Hex(kClientColour));
  EXPECT_NE(ColourAt(picture, caption), "#000000");
  DestroyWindow(window);
}

}  // namespace
