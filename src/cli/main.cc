// kivo: a full-screen viewer and line trimmer for text files.
#include "app/kivo.h"
#include "term/terminal.h"

int main(int argc, char** argv) {
  kivo::TerminalMachine machine;
  machine.run(kivo::kivo_main, argc, argv);
}
