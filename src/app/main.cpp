#include "startup/windows/Entry.h"

int main(int argc, char** argv)
{
    return kv::RunKalvaro(argc, argv);
}
