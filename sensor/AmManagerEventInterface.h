#pragma once

// What the sensor manager reports to the Brain.
class AmManagerEventInterface {
public:
    virtual ~AmManagerEventInterface() = default;
};
