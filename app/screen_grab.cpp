// vantorn-screen-grab FILE.png: saves what the X display shows, cut to the drawn part, so that
// the window's look can be checked from a script under a virtual display.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

// The smallest rectangle holding every pixel that differs from the top-left one (the empty
// root window's colour).
QRect DrawnPart(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  QRect drawn;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) drawn |= QRect(x, y, 1, 1);
    }
  }
  return drawn.isEmpty() ? image.rect() : drawn;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: vantorn-screen-grab FILE.png\n");
    return 2;
  }
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  return screen.copy(DrawnPart(screen)).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
