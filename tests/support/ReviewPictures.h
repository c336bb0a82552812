#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
    // Writes <name>.png into the folder that KELVOR3_SNAPSHOT_DIR names; nothing when it is unset.
    // Returns the file written (or a default File).
    inline juce::File writeReviewPicture (const juce::Image& image, const juce::String& name)
    {
        const auto folderName = juce::SystemStats::getEnvironmentVariable ("KELVOR3_SNAPSHOT_DIR", {});
        if (folderName.isEmpty() || ! image.isValid() || ! juce::File::isAbsolutePath (folderName))
            return {};

        const juce::File folder (folderName);
        if (! folder.createDirectory())
            return {};

        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return {};
        return file;
    }
}
