#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
    // The folder KELVOR3_SNAPSHOT_DIR names (a relative name from the working folder), or an
    // invalid file when it is unset.
    inline juce::File reviewPictureFolder()
    {
        const auto folderName = juce::SystemStats::getEnvironmentVariable ("KELVOR3_SNAPSHOT_DIR", {});
        if (folderName.isEmpty())
            return {};
        return juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    }

    // Writes <name>.png into the review picture folder; nothing when it is unset.
    // Returns the file written (or a default File).
    inline juce::File writeReviewPicture (const juce::Image& image, const juce::String& name)
    {
        const auto folder = reviewPictureFolder();
        if (folder == juce::File() || ! image.isValid() || ! folder.createDirectory())
            return {};

        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return {};
        return file;
    }
}
