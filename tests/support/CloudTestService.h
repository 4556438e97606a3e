#pragma once
// The stub cloud client of the benchmarks (bench/CloudStubService.h) with
// a service name of its own for tests that need none in particular.
#include <string>

#include "bench/CloudStubService.h"

class CloudTestService : public CloudStubService {
 public:
  explicit CloudTestService(const std::u16string& serviceName = u"TestDrive")
      : CloudStubService(serviceName) {}
};
