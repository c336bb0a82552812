#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "presets/PresetDialogs.h"

// Stands in for the real menus and dialogs: records every request and leaves it open until the
// test answers it, from queued answers (a dismissed menu or a Cancel / No when the queue is empty).
class ScriptedDialogs : public PresetDialogs
{
public:
    struct Request
    {
        juce::String kind;                  // "menu", "text" or "yesno"
        std::vector<juce::String> menu;     // the menu, one line per item (see describe)
        int tickedItemId = 0;
        juce::String title, message, fieldLabel, initialText;
    };

    using MenuAnswer = std::function<int (const juce::PopupMenu&)>;

    // One line per item, submenus indented by two spaces: "# header", "-", "Name=id", "Name=id *"
    // when ticked, "Name=id (disabled)" when it cannot be chosen, "Name >" for a submenu followed
    // by its items.
    static std::vector<juce::String> describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        std::vector<juce::String> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                lines.push_back (indent + "# " + item.text);
            else if (item.isSeparator)
                lines.push_back (indent + "-");
            else if (item.subMenu != nullptr)
            {
                lines.push_back (indent + item.text + " >");
                for (auto& line : describe (*item.subMenu, indent + "  "))
                    lines.push_back (line);
            }
            else
                lines.push_back (indent + item.text + "=" + juce::String (item.itemID) + (item.isTicked ? " *" : "")
                                 + (item.isEnabled ? "" : " (disabled)"));
        }
        return lines;
    }

    // Every item id of the menu and its submenus.
    static std::vector<int> itemIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ids.push_back (it.getItem().itemID);
        return ids;
    }

    // The id of the item reached by "Folder/Sub/Item text"; 0 when there is none.
    static int findId (const juce::PopupMenu& menu, const juce::String& path)
    {
        const auto head = path.upToFirstOccurrenceOf ("/", false, false);
        const auto rest = path.fromFirstOccurrenceOf ("/", false, false);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.text != head)
                continue;
            if (rest.isEmpty())
                return item.itemID;
            if (item.subMenu != nullptr)
                return findId (*item.subMenu, rest);
        }
        return 0;
    }

    static MenuAnswer choose (const juce::String& path)
    {
        return [path] (const juce::PopupMenu& menu) { return findId (menu, path); };
    }

    static MenuAnswer chooseId (int id)
    {
        return [id] (const juce::PopupMenu&) { return id; };
    }

    void showMenu (const juce::PopupMenu& menu, int tickedItemId, std::function<void (int)> chosen) override
    {
        Request r;
        r.kind = "menu";
        r.menu = describe (menu);
        r.tickedItemId = tickedItemId;
        requests.push_back (r);
        lastMenu = menu;
        open ([this, chosen]
        {
            int id = 0;
            if (! menuAnswers.empty())
            {
                id = menuAnswers.front() (lastMenu);
                menuAnswers.pop_front();
            }
            chosen (id);
        });
    }

    void getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                      const juce::String& initialText, std::function<void (int, juce::String)> answered) override
    {
        Request r;
        r.kind = "text";
        r.title = title;
        r.message = message;
        r.fieldLabel = fieldLabel;
        r.initialText = initialText;
        requests.push_back (r);
        open ([this, answered]
        {
            std::pair<int, juce::String> answer { 0, {} };
            if (! textAnswers.empty())
            {
                answer = textAnswers.front();
                textAnswers.pop_front();
            }
            answered (answer.first, answer.second);
        });
    }

    void getUserYesNo (const juce::String& question, std::function<void (int)> answered) override
    {
        Request r;
        r.kind = "yesno";
        r.title = question;
        requests.push_back (r);
        open ([this, answered]
        {
            int answer = 0;
            if (! yesNoAnswers.empty())
            {
                answer = yesNoAnswers.front();
                yesNoAnswers.pop_front();
            }
            answered (answer);
        });
    }

    // Answers the open request; returns false when none is open.
    bool answerNext()
    {
        if (pending.empty())
            return false;
        auto next = std::move (pending.front());
        pending.erase (pending.begin());
        next();
        return true;
    }

    void answerAll()
    {
        while (answerNext()) {}
    }

    void queueMenu (MenuAnswer answer) { menuAnswers.push_back (std::move (answer)); }
    void queueText (const juce::String& text) { textAnswers.push_back ({ 1, text }); }
    void queueCancel() { textAnswers.push_back ({ 0, {} }); }
    void queueYesNo (int yes) { yesNoAnswers.push_back (yes); }

    std::vector<Request> requests;
    size_t mostOpenAtOnce = 0;
    juce::PopupMenu lastMenu;

private:
    void open (std::function<void()> answer)
    {
        pending.push_back (std::move (answer));
        mostOpenAtOnce = std::max (mostOpenAtOnce, pending.size());
    }

    std::vector<std::function<void()>> pending;
    std::deque<MenuAnswer> menuAnswers;
    std::deque<std::pair<int, juce::String>> textAnswers;
    std::deque<int> yesNoAnswers;
};
