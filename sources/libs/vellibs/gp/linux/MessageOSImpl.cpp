// Message boxes on GTK: a modal GtkMessageDialog run on the main thread.
#include "gp/Message.h"

#include <gtk/gtk.h>
#include <unistd.h>

namespace Vel::GP::DETAIL
{

namespace
{
/// Response ids of our buttons: the tag plus this base (GTK's own ids are negative).
constexpr gint kResponseBase = 1000;

GtkMessageType messageTypeOf(Message::eIcon eIcon)
{
    switch (eIcon)
    {
    case Message::eIconCritical:
        return GTK_MESSAGE_ERROR;
    case Message::eIconWarning:
        return GTK_MESSAGE_WARNING;
    default:
        // Informational for 0, 3 and 4, and GTK's own default beyond.
        return GTK_MESSAGE_INFO;
    }
}
} // namespace

std::optional<Message::eButton> showAlertOSImpl(const tAlert& alert)
{
    // GTK belongs to the main thread; elsewhere the caller reports on standard error.
    if (::gettid() != ::getpid() || !gtk_init_check(nullptr, nullptr))
        return std::nullopt;

    // Texts go in as "%s" arguments and as plain labels: never as formats, markup or
    // mnemonics.
    GtkWidget* pDialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageTypeOf(alert.eIcon),
                               GTK_BUTTONS_NONE, "%s", alert.strTitle.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(pDialog), "%s",
                                             alert.strText.c_str());
    gtk_window_set_title(GTK_WINDOW(pDialog), alert.strTitle.c_str());
    GtkWidget* pDefault = nullptr;
    for (const auto& [strTitle, eTag] : alert.collButtons)
    {
        GtkWidget* pButton = gtk_button_new_with_label(strTitle.c_str());
        gtk_widget_set_can_default(pButton, TRUE);
        gtk_widget_show(pButton);
        gtk_dialog_add_action_widget(GTK_DIALOG(pDialog), pButton,
                                     kResponseBase + static_cast<gint>(eTag));
        if (eTag == alert.eDefaultButton)
            pDefault = pButton;
    }
    if (pDefault)
    {
        // Return presses the default button even while another widget has the focus.
        gtk_dialog_set_default_response(GTK_DIALOG(pDialog),
                                        kResponseBase + static_cast<gint>(alert.eDefaultButton));
        gtk_widget_grab_focus(pDefault);
    }

    const gint iResponse = gtk_dialog_run(GTK_DIALOG(pDialog));
    gtk_widget_destroy(pDialog);
    gdk_display_flush(gdk_display_get_default());

    if (iResponse >= kResponseBase + static_cast<gint>(Message::eButtonOK) &&
        iResponse <= kResponseBase + static_cast<gint>(Message::eButtonIgnore))
        return static_cast<Message::eButton>(iResponse - kResponseBase);
    // Escape, the close box, or the dialog destroyed from outside.
    return alert.eCloseButton;
}

} // namespace Vel::GP::DETAIL
