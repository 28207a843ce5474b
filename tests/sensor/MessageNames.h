#pragma once
// The class name of a message from the AM thread, for assertions.

#include <string>

#include "sensor/FromAmModule.h"

inline std::string nameOf(const FromAmModule::Message& message) {
    class NameOf : public FromAmModule::Handler {
    public:
#define LPM_NAME(Class, Payload) \
    void handle(const FromAmModule::Class&) override { name = #Class; }
        LPM_FROM_AM_MODULE_MESSAGES(LPM_NAME)
#undef LPM_NAME
        std::string name;
    } n;
    message.accept(n);
    return n.name;
}
