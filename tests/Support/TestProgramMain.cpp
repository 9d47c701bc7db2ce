// The main function of every grouped test program (see TestMain.h).
#include "TestMain.h"

int main(int argc, char **argv) {
    return TestSupport::runTestClass(argc, argv);
}
