// The main function of every grouped test program (see TestMain.h).
#include "Platform/Process/ProcessEnd.h"
#include "TestMain.h"

int main(int argc, char **argv) {
    return Platform::endProcess(TestSupport::runTestClass(argc, argv));
}
