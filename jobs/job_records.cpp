#include "jobs/job_records.h"

#include <cstdlib>

#include "link/port_link.h"

int32_t PortChoice::Baud() const {
  return static_cast<int32_t>(std::atoi(baudText.c_str()));
}

PortConfig PortChoice::Config(int32_t baud, int32_t flow) const {
  PortConfig config = FillPortConfig(port, port, address, baud, flow);
  if (config.kind == PortKind::Tcp) config.baudOrPort = tcpPort;
  return config;
}

std::string PortChoice::Text() const {
  if (PortKindOf(port) == PortKind::Tcp) return port + " " + FormatIpAddress(address);
  return port;
}
