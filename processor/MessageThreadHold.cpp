#include "processor/MessageThreadHold.h"

MessageThreadHold::MessageThreadHold (int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    handshake = std::make_shared<Handshake>();
    auto shared = handshake;   // the message may run after this object is gone
    if (! juce::MessageManager::callAsync ([shared]
                                           {
                                               shared->entered.signal();
                                               shared->released.wait (5000);   // never a deadlock
                                           }))
        return;

    held = handshake->entered.wait (timeoutMs);
    if (! held)
        handshake->released.signal();   // a late message passes straight through
}

MessageThreadHold::~MessageThreadHold()
{
    if (handshake != nullptr)
        handshake->released.signal();
}
