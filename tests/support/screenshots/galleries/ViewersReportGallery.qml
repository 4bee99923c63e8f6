import QtQuick
import Kova

// An HTML report in the simplified view (what shows when the web engine cannot be used).
HtmlViewerScreen {
    simplified: true
    title: "Vendas por região"
    html: "<html><head><title>x</title><script>alert(1)</script></head><body>"
        + "<h2>Vendas por região — junho</h2>"
        + "<p>Resumo gerado pela integração <b>Painel Comercial</b>. Valores em reais.</p>"
        + "<table border='1' cellpadding='6' cellspacing='0'>"
        + "<tr bgcolor='#20A078'><th><font color='white'>Região</font></th><th><font color='white'>Pedidos</font></th><th><font color='white'>Total</font></th></tr>"
        + "<tr><td>Nordeste</td><td align='right'>1.204</td><td align='right'>R$ 318.900</td></tr>"
        + "<tr><td>Sudeste</td><td align='right'>3.877</td><td align='right'>R$ 1.042.310</td></tr>"
        + "<tr><td>Sul</td><td align='right'>982</td><td align='right'>R$ 251.000</td></tr>"
        + "</table><p><img src='https://example.invalid/grafico.png' alt='gráfico remoto'></p>"
        + "<p>Detalhes no <a href='https://kova.example/painel'>painel completo</a>.</p></body></html>"
}
