#include "app/app.h"

int main(int argc, char** argv) {
  CVANTORNApp app(argc, argv);
  app.InitInstance();
  return 0;
}
