/*
 * Runs FcInit on a thread started at construction; wait or the destructor joins that thread once.
 */
#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp() : m_loader([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_loader.joinable())
        m_loader.join();
}
