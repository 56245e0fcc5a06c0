/*
 * Builds the application and returns runProgram's status as the exit code.
 */
#include "app/Startup.h"
#include "app/TarnwickApplication.h"

int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    return runProgram(app);
}
