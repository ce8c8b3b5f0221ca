// libjpeg's data source over a stream's storage, through a buffer of N bytes.
#pragma once

#include "gp/IStorage.h"
#include "gp/Stream.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace Vel::UIA
{

/// libjpeg's source record first, so libjpeg's pointer is ours. A storage that yields no
/// byte suspends the decoder, which the reader takes as a failure.
template <std::size_t N>
struct JPGSourceManager
{
    jpeg_source_mgr pub;
    // Not owned; it must outlive the decoding, because every refill and long skip goes back to it.
    Vel::GP::Stream* pStream;
    JOCTET buffer[N];

    // Call it after jpeg_create_decompress, which clears src, and before the header is read. This
    // record must stay in place while the decoder uses it.
    void install(j_decompress_ptr pInfo, Vel::GP::Stream* pSourceStream)
    {
        pStream = pSourceStream;
        pub.init_source = initSource;
        pub.fill_input_buffer = fillInputBuffer;
        pub.skip_input_data = skipInputData;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = jpg_term_source;
        pub.next_input_byte = buffer;
        // Zero bytes on hand make libjpeg call fillInputBuffer at its first read.
        pub.bytes_in_buffer = 0;
        pInfo->src = &pub;
    }

    static JPGSourceManager* self(j_decompress_ptr pInfo)
    {
        return reinterpret_cast<JPGSourceManager*>(pInfo->src);
    }

    static void initSource(j_decompress_ptr pInfo)
    {
        self(pInfo)->pub.next_input_byte = self(pInfo)->buffer;
        self(pInfo)->pub.bytes_in_buffer = 0;
    }

    // A short read is fine: with N = 4096 and 100 bytes left, libjpeg is told of 100. A missing
    // storage counts as no bytes.
    static boolean fillInputBuffer(j_decompress_ptr pInfo)
    {
        JPGSourceManager* pSelf = self(pInfo);
        Vel::GP::IStorage* pStorage = pSelf->pStream->getStorage();
        const std::size_t uRead = pStorage ? pStorage->read(pSelf->buffer, N) : 0;
        if (uRead == 0)
            return FALSE;
        pSelf->pub.next_input_byte = pSelf->buffer;
        pSelf->pub.bytes_in_buffer = uRead;
        return TRUE;
    }

    // With 100 bytes buffered, skipping 60 leaves 40; skipping 250 drops the 100 and seeks the
    // storage 150 further.
    static void skipInputData(j_decompress_ptr pInfo, long iCount)
    {
        if (iCount <= 0)
            return;
        JPGSourceManager* pSelf = self(pInfo);
        const std::size_t uCount = static_cast<std::size_t>(iCount);
        if (uCount <= pSelf->pub.bytes_in_buffer)
        {
            pSelf->pub.next_input_byte += uCount;
            pSelf->pub.bytes_in_buffer -= uCount;
            return;
        }
        const std::size_t uRest = uCount - pSelf->pub.bytes_in_buffer;
        pSelf->pub.next_input_byte += pSelf->pub.bytes_in_buffer;
        pSelf->pub.bytes_in_buffer = 0;
        if (Vel::GP::IStorage* pStorage = pSelf->pStream->getStorage())
            pStorage->seek64(static_cast<std::int64_t>(uRest), Vel::GP::IStorage::eFromCurrent);
    }

    // Nothing to release here. The storage may stand beyond the image's end, since the buffer
    // reads ahead.
    static void jpg_term_source(j_decompress_ptr) {}
};

} // namespace Vel::UIA
