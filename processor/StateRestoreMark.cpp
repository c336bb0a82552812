/*
 * Counts open restores in a shared atomic. Each Scope raises the count when made and lowers it
 * when destroyed, so overlapping restores keep the mark raised until the last one ends.
 */
#include "processor/StateRestoreMark.h"

#include <juce_events/juce_events.h>

StateRestoreMark::Scope::Scope (StateRestoreMark& m) : mark (m)
{
    mark.raise();
}

StateRestoreMark::Scope::~Scope()
{
    mark.lower();
}

void StateRestoreMark::raise() noexcept
{
    raised->fetch_add (1);
}

void StateRestoreMark::lower()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        if (juce::MessageManager::callAsync ([count = raised] { count->fetch_sub (1); }))
            return;

    raised->fetch_sub (1);
}

bool StateRestoreMark::isRaised() const noexcept
{
    return raised->load() > 0;
}
