#pragma once

#include "controls/fonts/CFontListManager_p.h"

#include <memory>

// The installed faces as FontFaces::enumerate lists them, read once per
// configuration and kept for every font list, combo and popup: reading them
// asks fontconfig and opens every font file, which takes a noticeable part
// of a second. Thread-safe; a caller that asks while another thread reads
// waits for that read rather than starting its own.
class CFontFaceCatalogue
{
public:
    using Faces = QList<FontFaces::Face>;

    // The faces of a configuration file (empty: the system's), read at the
    // first call and then shared. Never null.
    static std::shared_ptr<const Faces> Get(bool outlineOnly, const QString& configFile);
    // Starts reading on a worker thread, so that the first window with a font
    // list finds the faces ready. Does nothing when they are read already.
    static void Prefetch(bool outlineOnly, const QString& configFile);
    // Forgets every list read so far (fonts were installed or removed); the
    // next Get reads again. A read under way is not kept.
    static void Invalidate();
};
