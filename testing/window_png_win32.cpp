/*
 * Copies a window's own pixels into a memory bitmap and writes them out as a PNG. SaveWindowPng
 * repaints the window, blits its device context into a 32-bit section, then reorders each row for
 * PngWriter. The handles sit in unique_ptrs, so every early return frees what was acquired.
 */
#include "testing/window_png_win32.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "util/png.h"
#include "util/private_files.h"

namespace {

// A DC from GetWindowDC goes back through ReleaseDC, which needs the window; one from
// CreateCompatibleDC is deleted instead.
struct WindowDcRelease {
  HWND window;
  void operator()(HDC dc) const { ReleaseDC(window, dc); }
};
struct DcDelete {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDelete {
  void operator()(HBITMAP object) const { DeleteObject(object); }
};

}  // namespace

bool SaveWindowPng(HWND window, const std::string& path) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  // RDW_UPDATENOW has the painting done before the call returns, so the copy below sees it.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

  const std::unique_ptr<HDC__, WindowDcRelease> windowDc(GetWindowDC(window),
                                                         WindowDcRelease{window});
  if (!windowDc) return false;
  const std::unique_ptr<HDC__, DcDelete> memory(CreateCompatibleDC(windowDc.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const std::unique_ptr<HBITMAP__, ObjectDelete> bitmap(
      CreateDIBSection(windowDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap) return false;
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  const bool copied = BitBlt(memory.get(), 0, 0, width, height, windowDc.get(), 0, 0, SRCCOPY) != 0;
  // GDI may batch its calls; the flush completes the blit before bits is read directly.
  GdiFlush();
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(memory.get(), previous);
  if (!copied) return false;

  // The section's pixels are blue, green, red and an unused byte.
  const auto* pixels = static_cast<const uint8_t*>(bits);
  PngWriter png(static_cast<uint32_t>(width), static_cast<uint32_t>(height), PngColour::Rgb);
  std::vector<uint8_t> row(size_t{3} * static_cast<size_t>(width));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    // Four bytes a pixel keep rows aligned without padding: at width 240, row 2 starts at byte
    // 1920.
    const uint8_t* from = pixels + y * static_cast<size_t>(width) * 4;
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      // Swaps blue and red: for x = 1, row[3] takes the red at from[6] and row[5] the blue at
      // from[4].
      row[3 * x] = from[4 * x + 2];
      row[3 * x + 1] = from[4 * x + 1];
      row[3 * x + 2] = from[4 * x];
    }
    png.AddRow(row);
  }
  const std::vector<uint8_t> file = png.Finish();
  return ReplaceFile(path, file.data(), file.size()).ok();
}
