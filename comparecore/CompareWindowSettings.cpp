/*
 * Loads the compare window's stored integer settings and copies the ones a search run uses into
 * the engine's settings.
 */
#include "comparecore/CompareWindowSettings.h"

namespace comparewindow {

void CompareWindowSettings::Load(const app::CMyProfStr& store) {
  for (app::CNamedInt* setting :
       {&m_ShowListToolbar, &m_signature_rule, &m_search_rotated, &m_search_flipped,
        &m_search_negative, &m_compare_mode, &m_similarity, &m_subfolder, &m_show_hidden_pairs})
    setting->Load(store);
}

engine::CompareSettings CompareWindowSettings::ToCompareSettings() const {
  // m_ShowListToolbar and m_show_hidden_pairs are loaded but not copied here, so a run's options
  // never carry them.
  engine::CompareSettings settings;
  settings.m_similarity = m_similarity.value;
  settings.m_search_rotated = m_search_rotated.value;
  settings.m_search_flipped = m_search_flipped.value;
  settings.m_search_negative = m_search_negative.value;
  settings.m_signature_rule = m_signature_rule.value;
  settings.m_compare_mode = m_compare_mode.value;
  settings.m_subfolder = m_subfolder.value;
  return settings;
}

}  // namespace comparewindow
