/*
 * Converts the raw port and file choices into the link settings, log text and starting message
 * facts that jobs work with.
 */
#include "jobs/job_records.h"

#include <cstdlib>

#include "link/port_link.h"

int32_t PortChoice::Baud() const {
  // Text with no leading number gives 0 rather than an error.
  return static_cast<int32_t>(std::atoi(baudText.c_str()));
}

PortConfig PortChoice::Config(int32_t baud, int32_t flow) const {
  PortConfig config = FillPortConfig(port, port, address, baud, flow);
  // On TCP/IP this field carries the TCP port, so tcpPort replaces whatever baud put there.
  if (config.kind == PortKind::Tcp) config.baudOrPort = tcpPort;
  return config;
}

std::string PortChoice::Text() const {
  if (PortKindOf(port) == PortKind::Tcp) return port + " " + FormatIpAddress(address);
  return port;
}

ChosenFile ChosenFileOf(const FileSelection& selection) {
  // Values match ChosenFile's members by position: swapping the ints model, fmwModel and kind
  // would still compile.
  return {selection.path, selection.name, selection.bytes, selection.model,  selection.fmwModel,
          selection.kind, selection.tag,  selection.rm52,  selection.refusal};
}

MessageFacts FactsOf(const PortChoice& port, const ChosenFile& file) {
  MessageFacts facts;
  // The bare list entry, "TCP/IP" without the address that Text() appends.
  facts.portText = port.port;
  facts.fileName = file.name;
  facts.filePath = file.path;
  facts.fileModel = file.model;
  facts.fileKind = file.kind;
  facts.fileTag = file.tag;
  facts.fileRefusal = file.refusal;
  return facts;
}
