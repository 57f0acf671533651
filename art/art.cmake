# The program's own art, listed once: the window icon, the nine toolbar pictures in toolbar
# order, and the About dialog's pictures. The app embeds all of it; the help pages show the
# toolbar pictures and the logo.
set(LISTORAMA_ART_DIR ${CMAKE_CURRENT_LIST_DIR})
set(LISTORAMA_ICON_ART listorama.svg)
set(LISTORAMA_TOOLBAR_ART
    effacer.svg rafraichir.svg copier.svg enregistrer.svg exporter.svg imprimer.svg
    apropos.svg aide.svg quitter.svg
)
set(LISTORAMA_ABOUT_ART apropos-dossier.svg apropos-logo.svg)
