// libjpeg's error record with a jump back into the reader.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Vel::UIA
{

/// libjpeg's standard error record (first, so libjpeg's pointer is ours) and the reader's
/// jump target. Warnings keep libjpeg's standard output.
struct JPGErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;

    /// Jumps to `jump`; the reader then releases the decoder and fails.
    [[noreturn]] static void errorExitHandler(j_common_ptr pInfo)
    {
        std::longjmp(reinterpret_cast<JPGErrorManager*>(pInfo->err)->jump, 1);
    }
};

} // namespace Vel::UIA
