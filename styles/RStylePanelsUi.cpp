/*
 * Holds one function-local table, built on first use; Install overwrites it in place, so Get's
 * reference stays valid.
 */
#include "styles/RStylePanelsUi.h"

namespace {

RStylePanelsUi::Table& Storage() {
  static RStylePanelsUi::Table table;
  return table;
}

}  // namespace

void RStylePanelsUi::Install(const Table& table) { Storage() = table; }

void RStylePanelsUi::Reset() { Storage() = Table(); }

const RStylePanelsUi::Table& RStylePanelsUi::Get() { return Storage(); }
